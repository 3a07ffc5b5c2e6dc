/*
 * Describes a conversion region on a parent node by three points, and offers the properties and
 * actions that capture and convert it. The points are kept in the local space of the start frame,
 * saved as nine extra file elements, and shown through draggable helpers. Moving a helper changes
 * its local point and marks the result as not computed; world positions and the region spine are
 * then used to place and turn the helpers. Property records are identified by index and by key
 * text, so the index constants, keys, display order and action tests have to stay in step.
 */
#include "nodes/meshconverter/CConversionToolsNode.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/BlendMaskNames.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SPropertyTemplate.h"
#include "scene/helpers/CTopoHelper.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Constructing this object registers the type, so nothing needs to call it; the lambda hands out a
// new node on each request.
const SNodeTypeRegistration s_conversionToolsRegistration("CConversionToolsNode",
                                                          []() -> CNode* { return new CConversionToolsNode; });

using ConverterNode = CConversionToolsNode;
constexpr int knConverterPresetMax = 1;
constexpr int knConverterPresetLinearDecay = 5;

// The nine elements of the region points in the file, in stored-value order from index 2.
const char* const kaszRegionElements[9] = {"REGION_top_x",    "REGION_top_y",    "REGION_top_z",
                                           "REGION_bottom_x", "REGION_bottom_y", "REGION_bottom_z",
                                           "CUSTOM_X",        "CUSTOM_Y",        "CUSTOM_Z"};

// The document or an undo step is being read: actions must not fire.
bool ConverterActionsBlocked()
{
    // Without an application object nothing counts as being read, so actions are allowed.
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && (pApp->IsLoading() || pApp->IsApplyingUndo());
}
} // namespace

std::vector<QString> CConversionToolsNode::ClassSeedNames()
{
    return {};
}

// Fills entries by index and never appends, so aRecords must already be large enough for the
// highest index used here. Limits, names and reaction flags are set together, and Update() later
// acts on those flags when a value changes.
void CConversionToolsNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    // Reaction bits: a pass change recomputes the node and its parent; bar refreshes the property bar.
    auto Record = [&](int nIndex, const char* szKey, char cType, float fDefault, float fMinimum, float fMaximum,
                      bool bPass, bool bBar) -> SPropertyTemplate&
    {
        SPropertyTemplate& record = aRecords[std::size_t(nIndex)];
        record.m_strKey = QString::fromLatin1(szKey);
        record.SetTypedDefault(cType, fDefault, 0.0f);
        record.m_fMinimum = fMinimum;
        record.m_fMaximum = fMaximum;
        // Assigned rather than combined, so it clears earlier A flags and has to come before the
        // optional ones are added below.
        record.m_uFlagsA = SPropertyTemplate::kA5ValueRow;
        if (bPass)
        {
            record.m_uFlagsA |= SPropertyTemplate::kA6InvalidateNode;
            record.m_uFlagsE |= SPropertyTemplate::kE3InvalidateParent;
        }
        if (bBar)
            record.m_uFlagsC |= SPropertyTemplate::kC0RebuildPropertyBar;
        return record;
    };
    auto Choice = [&](int nIndex, const char* szKey, const QStringList& astrNames, bool bPass, bool bBar)
    {
        // The upper limit follows from the list: four names allow 0 to 3. An empty list gives 0
        // instead of -1, which keeps the range valid.
        Record(nIndex, szKey, 'I', 0.0f, 0.0f, float(std::max<qsizetype>(astrNames.size() - 1, 0)), bPass, bBar)
            .m_astrEnumNames = astrNames;
    };
    auto Curve = [&](int nIndex, const char* szKey, char cType, float fDefault, float fMaximum, int nPreset)
    {
        SPropertyTemplate& record = Record(nIndex, szKey, cType, fDefault, 0.0f, fMaximum, true, false);
        // SetCurvePresets returns flag bits that belong in the A set; ignoring the result would
        // lose them.
        record.m_uFlagsA |= record.SetCurvePresets(nPreset, 0);
    };
    const QStringList astrModes = {QStringLiteral("Free"), QStringLiteral("Aspect ratio restricted")};
    const QStringList astrMasks = GetBlendMaskNames();
    // Every installed mask can be chosen.
    const float fLastMask = float(std::max<qsizetype>(astrMasks.size() - 1, 0));

    Choice(ConverterNode::R_CURVE_STYLE, "Region:Curve Capture:Style",
           {QStringLiteral("Fast"), QStringLiteral("Thorough")}, true, true);
    Curve(ConverterNode::R_CURVE_EXTRA_POINTS, "Region:Curve Capture:Extra points", 'I', 0.0f, 30000.0f,
          knConverterPresetMax);
    Curve(ConverterNode::R_CURVE_RELAX, "Region:Curve Capture:Relax", 'I', 0.0f, 30000.0f, knConverterPresetMax);
    Record(ConverterNode::R_REGION_CLEARANCE, "Region:Clearance", 'R', 1.25f, 0.0f, FLT_MAX, true, false);
    Record(ConverterNode::R_REGION_V_SCALE, "Region:V scale", 'R', 1.0f, 0.1f, FLT_MAX, true, false);
    Record(ConverterNode::R_CURVE_MAX_ITERATIONS, "Region:Curve Capture:Max iterations", 'I', 100.0f, 0.0f, 30000.0f,
           true, false);
    // Refreshes the property bar because IsPropertyEnabled() makes the aspect ratio row depend on
    // this choice.
    Choice(ConverterNode::R_REGION_MODE, "Region:Mode", astrModes, true, true);
    Record(ConverterNode::R_REGION_ASPECT_RATIO, "Region:Aspect ratio", 'R', 0.5f, 0.1f, FLT_MAX, true, false);
    Choice(ConverterNode::R_BLEND_SOURCE, "Region:Tiling:Blend source",
           {QStringLiteral("From below"), QStringLiteral("From above"), QStringLiteral("Custom point"),
            QStringLiteral("Disabled")},
           true, false);
    Curve(ConverterNode::R_TOP_BLEND_RANGE, "Region:Tiling:Top:Blend range", 'R', 1.0f, FLT_MAX,
          knConverterPresetLinearDecay);
    Record(ConverterNode::R_TOP_STRETCH, "Region:Tiling:Top:Stretch", 'R', 0.5f, 0.0f, 1.0f, true, false);
    Record(ConverterNode::R_TOP_SHIFT, "Region:Tiling:Top:Shift", 'R', 0.0f, -FLT_MAX, FLT_MAX, true, false);
    Curve(ConverterNode::R_BOTTOM_BLEND_RANGE, "Region:Tiling:Bottom:Blend range", 'R', 1.0f, FLT_MAX,
          knConverterPresetLinearDecay);
    Record(ConverterNode::R_BOTTOM_STRETCH, "Region:Tiling:Bottom:Stretch", 'R', 0.5f, 0.0f, 1.0f, true, false);
    Record(ConverterNode::R_BOTTOM_SHIFT, "Region:Tiling:Bottom:Shift", 'R', 0.0f, -FLT_MAX, FLT_MAX, true, false);
    Record(ConverterNode::R_GEOMETRY_NORMAL_CAPTURE, "Region:Geometry normal capture", 'R', 0.0f, 0.0f, 1.0f, true,
           false);
    Record(ConverterNode::R_TOP_MASK, "Region:Tiling:Top:Mask", 'I', 0.0f, 0.0f, fLastMask, true, false)
        .m_astrEnumNames = astrMasks;
    Record(ConverterNode::R_BOTTOM_MASK, "Region:Tiling:Bottom:Mask", 'I', 0.0f, 0.0f, fLastMask, true, false)
        .m_astrEnumNames = astrMasks;
    Record(ConverterNode::R_TOP_REPEAT, "Region:Tiling:Top:Repeat", 'I', 1.0f, 1.0f, 100000.0f, true, false);
    Record(ConverterNode::R_BOTTOM_REPEAT, "Region:Tiling:Bottom:Repeat", 'I', 1.0f, 1.0f, 100000.0f, true, false);
    Record(ConverterNode::R_FIXED_ENABLED, "Region:Fixed:Enabled", 'B', 0.0f, 0.0f, 1.0f, true, false);
    Choice(ConverterNode::R_FIXED_MODE, "Region:Fixed:Mode", astrModes, true, true);
    Record(ConverterNode::R_FIXED_ASPECT_RATIO, "Region:Fixed:Aspect ratio", 'R', 0.5f, 0.1f, FLT_MAX, true, false);
    Record(ConverterNode::R_FIXED_DISTANCE, "Region:Fixed:Distance", 'R', 1.0f, 0.0f, FLT_MAX, true, false);
    Record(ConverterNode::R_HEIGHT_LOCALIZATION, "Region:Tiling:Height localization", 'R', 1.0f, 0.0f, 1.0f, true,
           false);

    // Size and options carry neither reaction flag, so changing them does not invalidate the node,
    // while showing tiles does.
    Record(ConverterNode::R_PREVIEW_SIZE, "Preview:Size", 'R', 1.0f, 0.1f, 3.0f, false, false);
    Choice(ConverterNode::R_PREVIEW_OPTIONS, "Preview:Options",
           {QStringLiteral("Background & Blends"), QStringLiteral("Blends only"), QStringLiteral("Background only")},
           false, false);
    Record(ConverterNode::R_PREVIEW_SHOW_TILES, "Preview:Show tiles", 'B', 0.0f, 0.0f, 1.0f, true, false);

    // The value is a position in this list and not a pixel count: 2 stands for 2048. Inserting a
    // name in the middle would change the meaning of stored values.
    Choice(ConverterNode::R_ACTION_RESOLUTION, "Actions:Settings:Resolution",
           {QStringLiteral("512"), QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096"),
            QStringLiteral("8192")},
           false, false);
    Choice(ConverterNode::R_ACTION_SEGMENT_STYLE, "Actions:Settings:Segment style",
           {QStringLiteral("Uniform"), QStringLiteral("Height based")}, false, false);
    Choice(ConverterNode::R_ACTION_VERTEX_HEIGHT_MAP, "Actions:Settings:Vertex height map",
           {QStringLiteral("In the material's height channel"), QStringLiteral("In a displacement asset")}, false,
           false);
    Record(ConverterNode::R_ACTION_TARGET_POLYGONS, "Actions:Settings:Target polygons", 'I', 1000.0f, 6.0f, 10000000.0f,
           false, false);
    // Actions are stored as Boolean properties, but they are carried out by OnPropertyAction(),
    // which finds them by these keys.
    Record(ConverterNode::R_ACTION_EXPORT_MAPS, "Actions:Export maps...", 'B', 0.0f, 0.0f, 1.0f, true, false);
    Record(ConverterNode::R_ACTION_MAKE_MATERIAL, "Actions:Make new material...", 'B', 0.0f, 0.0f, 1.0f, true, false);
    Record(ConverterNode::R_ACTION_CONVERT_TRUNK, "Actions:Convert to trunk...", 'B', 0.0f, 0.0f, 1.0f, true, false);
    Record(ConverterNode::R_ACTION_CONVERT_BRANCH, "Actions:Convert to branch...", 'B', 0.0f, 0.0f, 1.0f, true, false);
    Record(ConverterNode::R_ACTION_CONVERT_IN_PLACE, "Actions:Convert in place...", 'B', 0.0f, 0.0f, 1.0f, true, false);
}

// Holds each record index from 0 to 36 once, arranged for display and not by number. A new record
// needs an entry here as well as in FillRecords().
std::vector<int> CConversionToolsNode::ClassPropertyOrder()
{
    return {0,  1,  16, 2,  3,  33, 34, 35, 4,  5,  36, 6,  7,  8,  9,  10, 11, 12, 13,
            14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 32, 26, 27, 28, 29, 30, 31};
}

QStringList CConversionToolsNode::GetBlendMaskNames()
{
    return ListBlendMaskNames();
}

CConversionToolsNode::CConversionToolsNode()
{
    UseParameters(m_aNodeParameters);
    // Starting points in local space, in the order top, bottom, custom: the region runs from 1 to
    // 10 along the local Z axis, with the custom point at 2.
    m_avecRegionLocal = {SVector3(0.0f, 0.0f, 10.0f), SVector3(0.0f, 0.0f, 1.0f), SVector3(0.0f, 0.0f, 2.0f)};
}

CConversionToolsNode::~CConversionToolsNode()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    for (CTopoHelper*& pHelper : m_apHelpers)
    {
        CTopoHelper* pGoing = pHelper;
        // The slot is emptied first, so a lookup through GetRegionHandle() while the helper is
        // being removed finds null and not a dying object.
        pHelper = nullptr;
        if (pGoing == nullptr)
            continue;
        // The application must let go of the helper before it is deleted, or its display list
        // would hold a dangling pointer.
        if (pApp != nullptr)
            pApp->RemoveDisplayObject(pGoing);
        delete pGoing;
    }
}

// ---- File data ----

void CConversionToolsNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::WriteExtraXml(xml);
    // Stored values 0 and 1 are not part of these elements; the coordinates start at index 2 and
    // end at 10.
    for (int i = 0; i < 9; ++i)
        xml.SetChildFloat(kaszRegionElements[i], GetStoredValue(2 + i));
}

void CConversionToolsNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::ReadExtraXml(xml);
    // The current value serves as the default, so a file that lacks an element leaves that
    // coordinate alone instead of setting it to zero.
    for (int i = 0; i < 9; ++i)
        SetStoredValue(2 + i, xml.GetChildFloat(kaszRegionElements[i], GetStoredValue(2 + i)));
    // SetStoredValue() does not invalidate, so it is done once here after all nine values are in.
    Invalidate();
}

// ---- Stored values ----

bool CConversionToolsNode::SetStoredValue(int nIndex, float fValue)
{
    if (nIndex < 0 || nIndex >= knStoredValueCount)
        return false;
    if (nIndex == 0)
        m_fUnusedStoredValue = fValue;
    else if (nIndex == 1)
        m_eBlendSource = std::int32_t(fValue);
    else
        m_avecRegionLocal[std::size_t((nIndex - 2) / 3)][(nIndex - 2) % 3] = fValue;
    return true;
}

float CConversionToolsNode::GetStoredValue(int nIndex) const
{
    if (nIndex < 0 || nIndex >= knStoredValueCount)
        return 0.0f;
    if (nIndex == 0)
        return m_fUnusedStoredValue;
    if (nIndex == 1)
        return float(m_eBlendSource);
    return m_avecRegionLocal[std::size_t((nIndex - 2) / 3)][(nIndex - 2) % 3];
}

bool CConversionToolsNode::IsStoredValueZero(int nIndex) const
{
    // An index out of range also counts as zero, because GetStoredValue() returns 0 for it.
    return GetStoredValue(nIndex) == 0.0f;
}

// ---- Display object ----

void CConversionToolsNode::Update()
{
    if (TestState(NS_SUSPEND_UPDATE))
        return;
    CNode::Update();
    if (!TestState(NS_OWN_PROPERTIES))
        return;
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    bool bRefreshBar = false;
    // Bounded by both sizes, so neither a short template list nor one with extra entries is read
    // past the known records.
    for (int nRecord = 0; nRecord < int(aRecords.size()) && nRecord < RECORD_COUNT; ++nRecord)
    {
        ZelProperty* pProperty = GetOwnEditProperty(nRecord);
        if (pProperty == nullptr || !pProperty->IsChanged())
            continue;
        const SPropertyTemplate& record = aRecords[std::size_t(nRecord)];
        if (record.HasA(SPropertyTemplate::kA6InvalidateNode))
        {
            // The parent is invalidated too, because the region is taken from its surface and both
            // have to be computed again.
            Invalidate();
            if (CNode* pParent = GetParentNode())
                pParent->Invalidate();
        }
        if (record.HasC(SPropertyTemplate::kC0RebuildPropertyBar))
            bRefreshBar = true;
    }
    if (bRefreshBar && IsSelected())
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestPropertyBarRefresh(true, false);
    }
}

bool CConversionToolsNode::IsActionProperty(ZelProperty* pProperty)
{
    if (pProperty != nullptr)
    {
        // Each record listed here needs its own branch in OnPropertyAction(); without one the
        // action would fall through to the base class.
        for (const int nRecord : {R_ACTION_EXPORT_MAPS, R_ACTION_MAKE_MATERIAL, R_ACTION_CONVERT_BRANCH,
                                  R_ACTION_CONVERT_TRUNK, R_ACTION_CONVERT_IN_PLACE})
        {
            if (pProperty->GetName() == GetPropertyTemplates()[std::size_t(nRecord)].m_strKey)
                return true;
        }
    }
    return CNode::IsActionProperty(pProperty);
}

void CConversionToolsNode::OnPropertyAction(ZelProperty* pProperty)
{
    // Reading a file or undoing a step can set these properties too, and must not start an export
    // or conversion.
    if (ConverterActionsBlocked() || pProperty == nullptr)
        return;
    const QString strName = pProperty->GetName();
    auto Is = [&](int nRecord) { return strName == GetPropertyTemplates()[std::size_t(nRecord)].m_strKey; };
    if (Is(R_ACTION_EXPORT_MAPS))
        ExportMaps(m_fAspectRatio);
    else if (Is(R_ACTION_MAKE_MATERIAL))
        MakeNewMaterial();
    else if (Is(R_ACTION_CONVERT_TRUNK))
        ConvertToTrunk();
    else if (Is(R_ACTION_CONVERT_BRANCH))
        ConvertToBranch();
    else if (Is(R_ACTION_CONVERT_IN_PLACE))
        ConvertInPlace();
    else
        CNode::OnPropertyAction(pProperty);
}

float CConversionToolsNode::GetSizeMeasure() const
{
    // The node has no size of its own, so it reports its parent's and uses the base value only
    // when it stands alone.
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetSizeMeasure() : CNode::GetSizeMeasure();
}

// Also has a side effect: for a row that stays visible it updates the enabled state, so asking
// about visibility is what greys rows in or out. Rows that are hidden return early and keep their
// previous state.
bool CConversionToolsNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* /*pGeneratorProperties*/,
                                             bool /*bHandDrawn*/, bool /*bDisplayFlag*/) const
{
    if (pProperty == nullptr)
        return true;
    const QString strName = pProperty->GetName();
    for (const char* szHidden : {"Random Seeds:", "Forces:", "Fixed:"})
    {
        // Matches anywhere in the key, so "Fixed:" hides the whole "Region:Fixed:" group. A new
        // key containing one of these texts would vanish as well.
        if (strName.contains(QLatin1String(szHidden)))
            return false;
    }
    if (strName == QLatin1String("Region:Geometry normal capture") ||
        strName == QLatin1String("Actions:Settings:Target polygons") ||
        strName == QLatin1String("Region:Curve Capture:Style"))
        return false;
    pProperty->SetEnabled(IsPropertyEnabled(pProperty));
    return true;
}

bool CConversionToolsNode::IsPropertyEnabled(const ZelProperty* pProperty) const
{
    if (pProperty == nullptr)
        return true;
    const QString strName = pProperty->GetName();
    // Mode 1 is "Aspect ratio restricted"; in the free mode the ratio row is greyed out.
    if (strName == QLatin1String("Region:Aspect ratio"))
        return ParamInt(R_REGION_MODE) == 1;
    // The blend source decides which end can be edited: from below greys the bottom rows, from
    // above greys the top rows, disabled greys both and a custom point leaves both open.
    // "Region:Tiling:Height localization" contains neither text, so it stays enabled throughout.
    const std::int32_t eSource = ParamInt(R_BLEND_SOURCE);
    if (strName.contains(QLatin1String("Tiling:Bottom:")) && (eSource == BLEND_FROM_BELOW || eSource == BLEND_DISABLED))
        return false;
    if (strName.contains(QLatin1String("Tiling:Top:")) && (eSource == BLEND_FROM_ABOVE || eSource == BLEND_DISABLED))
        return false;
    const bool bFixed = ParamBool(R_FIXED_ENABLED);
    if (!bFixed && (strName == QLatin1String("Region:Fixed:Aspect ratio") ||
                    strName == QLatin1String("Region:Fixed:Distance") || strName == QLatin1String("Region:Fixed:Mode")))
        return false;
    if (bFixed && strName == QLatin1String("Actions:Convert to branch..."))
        return false;
    return true;
}

// ---- Passes without geometry ----

void CConversionToolsNode::BuildGeometry(std::uint8_t /*uState*/)
{
    // Nothing is built, but the flag still has to be cleared, or the node would go on being seen
    // as waiting for geometry.
    SetState(NS_GEOMETRY_DIRTY, false);
}

bool CConversionToolsNode::GetAttachmentFrame(float, float, int, SVector3&, SMatrix3x3&, SMatrix3x3&, float&, float&,
                                              void*, std::uint32_t, CGenerator*, bool)
{
    // Children cannot be attached to this node; the output arguments are left untouched.
    return false;
}

// ---- Handles ----

CTopoHelper* CConversionToolsNode::GetRegionHandle(int nIndex) const
{
    // Gives null both for an index out of range and for a handle that has not been created, so
    // callers need a single test.
    return nIndex >= 0 && nIndex < POINT_COUNT ? m_apHelpers[std::size_t(nIndex)] : nullptr;
}

// Forgets the pointer without deleting the helper or taking it off the display. Afterwards the
// destructor no longer deletes it, and CreateRegionHandles() may fill the slot again.
void CConversionToolsNode::ReleaseRegionEndHelper(int nIndex)
{
    if (nIndex >= 0 && nIndex < POINT_COUNT)
        m_apHelpers[std::size_t(nIndex)] = nullptr;
}

void CConversionToolsNode::CreateRegionHandles()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || pApp->GetActiveDocument() == nullptr)
        return;
    const float afEnds[3] = {1.0f, 0.6f, 0.8f};
    const float afCustom[3] = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < POINT_COUNT; ++i)
    {
        // Existing handles are kept, so repeated calls add only the missing ones and do not create
        // duplicates.
        if (m_apHelpers[std::size_t(i)] != nullptr)
            continue;
        auto* pHelper = new CTopoHelper(this, i, 1.0f, i == POINT_CUSTOM ? afCustom : afEnds);
        // Positions come from the world points, which should be up to date before this is called.
        pHelper->SetTranslationQuietly(m_avecRegionWorld[std::size_t(i)]);
        m_apHelpers[std::size_t(i)] = pHelper;
        pApp->AddDisplayObject(pHelper);
    }
}

// Takes a world position and stores it in local space, so the point follows the start frame when
// the parent moves. World points are not updated here; that is left to the next computation.
void CConversionToolsNode::SetRegionEnd(int nIndex, const SVector3& vecPosition)
{
    if (nIndex < 0 || nIndex >= POINT_COUNT)
        return;
    // A copy is inverted because the start frame itself must survive. If it has no inverse the
    // move is dropped.
    SMatrix3x3 matInverse = m_matStartFrame;
    if (!matInverse.Invert())
        return;
    // Rows are the frame's axes, so local = (p - origin) x F^-1.
    const SVector3 vecOffset = vecPosition - m_vecStartPosition;
    SVector3 vecLocal;
    // With axes (0,1,0), (-1,0,0), (0,0,1) and an offset of (0,5,0), the result is (5,0,0): five
    // units along the frame's first axis.
    for (int c = 0; c < 3; ++c)
        vecLocal[c] = vecOffset.x * matInverse(0, c) + vecOffset.y * matInverse(1, c) + vecOffset.z * matInverse(2, c);
    // An unchanged point stops here, so setting the same position again does not trigger a new
    // computation.
    if (vecLocal == m_avecRegionLocal[std::size_t(nIndex)])
        return;
    m_avecRegionLocal[std::size_t(nIndex)] = vecLocal;
    Invalidate();
    // Until the region is computed again the spine is out of date, and RefreshRegionEndHelper()
    // does nothing while this is false.
    m_bComputed = false;
}

void CConversionToolsNode::RefreshRegionEndHelper(int nIndex)
{
    CTopoHelper* pHelper = GetRegionHandle(nIndex);
    // The empty test protects back() and front() below. The custom point lies on neither end of
    // the spine, so it has no frame to turn to.
    if (pHelper == nullptr || !m_bComputed || m_aRegionSpine.empty() || nIndex == POINT_CUSTOM)
        return;
    // The spine runs from bottom to top, so the top handle takes its last frame and the bottom
    // handle its first.
    const SMatrix3x3& matFrame =
        nIndex == POINT_TOP ? m_aRegionSpine.back().m_matFrame : m_aRegionSpine.front().m_matFrame;
    SAxisAngle rotation;
    matFrame.GetAxisAngle(rotation);
    pHelper->SetRotation(rotation.m_vecAxis, rotation.m_fAngle);
}

void CConversionToolsNode::PlaceRegionHandles()
{
    for (int i = 0; i < POINT_COUNT; ++i)
    {
        if (CTopoHelper* pHelper = m_apHelpers[std::size_t(i)])
            pHelper->SetTranslationQuietly(m_avecRegionWorld[std::size_t(i)]);
    }
}

// A negative index asks whether any of the handles is shown. While the generator is hidden, a
// handle shows only if it is selected itself, or for a negative index if one of them is: with the
// bottom handle selected, -1 and the bottom index give true and the top index gives false.
bool CConversionToolsNode::IsRegionEndShown(int nIndex) const
{
    const bool bCustom = ParamInt(R_BLEND_SOURCE) == BLEND_CUSTOM_POINT;
    if (nIndex == POINT_CUSTOM && !bCustom)
        return false;
    if (m_pGenerator == nullptr || !m_pGenerator->IsHidden())
        return true;
    for (int i = 0; i < POINT_COUNT; ++i)
    {
        // The custom handle may still be selected after the blend source has changed, so it counts
        // only while the custom point is in use.
        if ((nIndex < 0 || nIndex == i) && (i != POINT_CUSTOM || bCustom) && m_apHelpers[std::size_t(i)] != nullptr &&
            m_apHelpers[std::size_t(i)]->IsSelected())
            return true;
    }
    return false;
}

bool CConversionToolsNode::IsRegionSurface(const ZelDisplayObject* pObject) const
{
    // Null is ruled out first, since a node without a parent would otherwise match a null object.
    return pObject != nullptr && (pObject == this || pObject == GetParentNode());
}
