/*
 * Gives a new generator its starting property values, redraws its seeds, decides which of its
 * properties the property bar shows, and answers small questions about its state. Set-up has two
 * steps: one applies a table to the generator's own spline properties, the other draws seeds and
 * applies the template records, pairing record and property by index. The second step also
 * corrects the size scalar, so it has to run after the first. Both ways of randomizing end in one
 * routine, which fixes the undo steps and the order of draws. Property pointers can be null, and
 * the code tests them before it uses one.
 */
#include "model/generators/CGenerator.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelPropertyValue.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerationAlgorithm.h"
#include "model/generators/CLink.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace
{
// Option bits of the generator's spline properties by role. The display roles are read only by
// the curve editor; the third option byte leaves bits 17, 18, 22 and 23 to the property's owner.
constexpr quint32 kuValueRow = CSplineProperty::kHasValue;
constexpr quint32 kuVarianceButton = CSplineProperty::kVarianceInUse;
constexpr quint32 kuParentCurves = CSplineProperty::kParentCurvesInUse;
constexpr quint32 kuProfileCurve = CSplineProperty::kProfileCurveInUse;
constexpr quint32 kuDistribution = CSplineProperty::kEditorOption4;
constexpr quint32 kuProfileClamp = CSplineProperty::kClampProfileValue;
constexpr quint32 kuEnableSwitch = CSplineProperty::kHasEnableSwitch;
constexpr quint32 kuEnabled = CSplineProperty::kEnableState;
constexpr quint32 kuWholeNumbers = CSplineProperty::kWholeNumber;
constexpr quint32 kuFirstEditorColor = CSplineProperty::kEditorOption11;
constexpr quint32 kuSecondEditorColor = CSplineProperty::kEditorOption12;
constexpr quint32 kuForceNameButton = CSplineProperty::kEditorOption14;
constexpr quint32 kuPositionClamp = 1u << 17;
constexpr quint32 kuFirstGuide = 1u << 18;
constexpr quint32 kuSecondEditorMode = 1u << 23;

constexpr int knPresetMax = 1;
constexpr int knPresetMin = 2;
// Serves as the upper end of a range that is meant to have no practical limit.
constexpr float kfLargestFloat = 3.4028235e38f;

// The special values that asset rows start with.
constexpr qint32 knSetupSimpleLeafMesh = -3;

// Seed draws of the set-up cover the positive 31-bit range; those of randomizing 30 bits.
constexpr double kdSetUpSeedScale = 2147483648.0;
// Both scales are doubles, as 2147483648 itself does not fit a qint32. A draw of 0.5 gives
// 1073741824 at set-up and 536870912 here; the conversion needs draws below 1.0.
constexpr double kdRandomizeSeedScale = 1073741824.0;

// Values of "Generation:Shared:Click place".
constexpr std::int32_t knClickPlaceReady = -3;
// Also the answer of GetClickPlace when the generator has no click place to ask about.
constexpr std::int32_t knClickPlaceNone = -2;

// The starting state of one of the generator's own spline properties.
struct SSplineSetUp
{
    CSplineProperty* m_pProperty = nullptr;
    // Each of the three flags tells whether the numbers after it are applied. While a flag is
    // false the property keeps what it had, which differs from setting it to 0.
    bool m_bValue = false;
    float m_fValue = 0.0f;
    bool m_bVariance = false;
    float m_fVariance = 0.0f;
    bool m_bRange = false;
    float m_fMinimum = 0.0f;
    float m_fMaximum = 0.0f;
    // A bit named in neither mask keeps its current state; a bit named in both ends up on.
    quint32 m_uOn = 0;
    quint32 m_uOff = 0;
    int m_nParentPreset = 0;  // 0: no parent curve preset
    int m_nProfilePreset = 0; // 0: no profile curve preset
};

// Applies one table row: numbers first, then option bits, then curves, and a single change notice
// at the end. A row whose property was not created is skipped, so the table may name null
// pointers.
void ApplySetUp(const SSplineSetUp& setUp)
{
    CSplineProperty* pProperty = setUp.m_pProperty;
    if (pProperty == nullptr)
        return;
    if (setUp.m_bValue)
        pProperty->SetValue(setUp.m_fValue);
    if (setUp.m_bVariance)
        pProperty->SetVariance(setUp.m_fVariance);
    if (setUp.m_bRange)
        pProperty->SetValueRange(setUp.m_fMinimum, setUp.m_fMaximum);
    // Hands the options over one bit at a time. The shift pushes the top bit out after 32 rounds,
    // which leaves 0 and ends the loop.
    for (quint32 uBit = 1; uBit != 0; uBit <<= 1)
    {
        if ((setUp.m_uOn & uBit) != 0)
            pProperty->SetOption(uBit, true);
        else if ((setUp.m_uOff & uBit) != 0)
            pProperty->SetOption(uBit, false);
    }
    if (setUp.m_nParentPreset != 0)
    {
        // The curve list may be empty, and front() on an empty list is undefined, so the curve has
        // to be ensured first.
        pProperty->EnsureParentCurve();
        pProperty->GetParentCurves().front().SetPreset(setUp.m_nParentPreset);
    }
    if (setUp.m_nProfilePreset != 0)
    {
        // Creates the curve even if the row switches its option off, as the rotation row does: the
        // preset is then in place should the option be turned on later.
        pProperty->EnsureProfileCurve();
        pProperty->GetProfileCurve()->SetPreset(setUp.m_nProfilePreset);
    }
    // Comes last so that the notice covers the values, options and curves together.
    pProperty->ValueChanged();
}

ZelPropertyValue IntValue(qint32 nValue)
{
    ZelPropertyValue value;
    value.SetInt(nValue);
    return value;
}

ZelPropertyValue FloatValue(float fValue)
{
    ZelPropertyValue value;
    value.SetFloat(fValue);
    return value;
}

// Without an application object nothing counts as being serialized, so set-up goes on as for a new
// generator.
bool IsSerializing()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsDocumentSerializing();
}

// Tests pointers, not names. The lists hold members that can be null, so the null test up front
// keeps a null argument from matching one of them.
bool KeyIs(const ZelProperty* pProperty, std::initializer_list<const ZelProperty*> apProperties)
{
    return pProperty != nullptr &&
           std::find(apProperties.begin(), apProperties.end(), pProperty) != apProperties.end();
}

// The model keeps no such answer yet: no generator keeps its generation seed on randomize.
bool KeepsGenerationSeed(const CTreeModel* /*pModel*/, const CGenerator* /*pGenerator*/)
{
    return false;
}

// Vertex-colour rows only matter while the model computes vertex colours.
bool ComputesVertexColors(const CTreeModel* pModel)
{
    // A generator without a model is treated as if colours were computed.
    return pModel == nullptr || pModel->IsComputingVertexColors();
}
} // namespace

// ---- Starting state of new generators ----

void CGenerator::SetUpSplineProperties()
{
    // Masks shared by several rows below. An option left out of both a row's on mask and its off
    // mask is not reset, so a bit removed here keeps whatever state the property was created with.
    const quint32 uCommonOff = kuPositionClamp | kuProfileCurve | kuDistribution | kuWholeNumbers;
    const quint32 uBoundaryOn = kuProfileClamp | kuParentCurves | kuVarianceButton | kuSecondEditorMode;
    const quint32 uSharedOn = kuProfileClamp | kuParentCurves | kuVarianceButton;
    const quint32 uKnockoutOn = kuParentCurves | kuValueRow;
    const quint32 uKnockoutOff = kuPositionClamp | kuProfileClamp | kuProfileCurve | kuWholeNumbers | kuVarianceButton;
    const quint32 uSizeOff = kuPositionClamp | kuProfileClamp | kuProfileCurve | kuWholeNumbers;

    // The rows are filled by position: property, value, variance and range, each group led by its
    // flag, then the on mask, the off mask, the parent preset and the profile preset. The clip
    // row, for example, starts at 0.025 with an enable switch that is turned off, and has both
    // curves preset. The pruning row sets no number at all. Adding or moving a field of the struct
    // shifts the meaning of every row.
    const SSplineSetUp aSetUps[] = {
        {m_pActiveProperty, true, 0.0f, false, 0.0f, true, 0.0f, 1.0f, kuProfileCurve | kuFirstGuide,
         kuPositionClamp | kuProfileClamp | kuParentCurves | kuWholeNumbers | kuValueRow | kuVarianceButton, 0,
         knPresetMax},
        {m_pFirstProperty, true, 0.0f, true, 0.0f, false, 0.0f, 0.0f, uBoundaryOn, uCommonOff, knPresetMax, 0},
        {m_pLastProperty, true, 1.0f, true, 0.0f, false, 0.0f, 0.0f, uBoundaryOn, uCommonOff, knPresetMax, 0},
        {m_pRotationProperty, true, 0.0f, true, 0.0f, false, 0.0f, 0.0f, uSharedOn, uCommonOff, knPresetMax,
         knPresetMax},
        {m_pPositionProperty, true, 0.0f, true, 0.0f, false, 0.0f, 0.0f, uSharedOn, uCommonOff, knPresetMax,
         knPresetMax},
        {m_pClipProperty, true, 0.025f, true, 0.0f, false, 0.0f, 0.0f,
         kuProfileClamp | kuParentCurves | kuEnableSwitch | kuSecondEditorMode,
         uCommonOff | kuForceNameButton | kuVarianceButton | kuEnabled, knPresetMax, knPresetMax},
        {m_pPruningProperty, false, 0.0f, false, 0.0f, false, 0.0f, 0.0f, kuParentCurves | kuFirstEditorColor,
         kuPositionClamp | kuProfileClamp | kuProfileCurve | kuWholeNumbers | kuValueRow | kuVarianceButton,
         knPresetMax, 0},
        {m_pKnockoutProperty, true, 0.0f, false, 0.0f, true, 0.0f, 1.0f, uKnockoutOn, uKnockoutOff, knPresetMax, 0},
        {m_pResolutionProperty, true, 0.0f, false, 0.0f, true, 0.0f, 1.0f, kuProfileCurve | kuFirstGuide,
         kuPositionClamp | kuProfileClamp | kuParentCurves | kuWholeNumbers | kuValueRow | kuVarianceButton, 0,
         knPresetMin},
        {m_pProximityRangeProperty, true, 0.0f, false, 0.0f, true, 0.0f, 1.0f, uKnockoutOn, uKnockoutOff,
         knPresetMax, 0},
        {m_pProximityWeightProperty, true, 1.0f, true, 0.5f, false, 0.0f, 0.0f, uKnockoutOn, uKnockoutOff,
         knPresetMax, 0},
        {m_pExtendCountProperty, true, 1.0f, false, 0.0f, true, 1.0f, 1073741824.0f,
         kuVarianceButton | kuWholeNumbers | kuParentCurves, kuProfileCurve, knPresetMax, 0},
        {m_pSizeScalarProperty, true, 1.0f, true, 0.0f, true, 0.0f, kfLargestFloat, kuParentCurves | kuVarianceButton,
         uSizeOff, knPresetMax, 0},
        {m_pSinkProperty, true, 0.0f, true, 0.0f, false, 0.0f, 0.0f, kuParentCurves | kuVarianceButton, uSizeOff,
         knPresetMax, 0},
    };
    for (const SSplineSetUp& setUp : aSetUps)
        ApplySetUp(setUp);

    // Only the limits are set here, not the value. The upper one is 2^30 - 1.
    if (m_pPassProperty != nullptr)
        m_pPassProperty->SetClamp(qint32(1), qint32(1073741823));
    if (m_pExtendParentProperty != nullptr)
        m_pExtendParentProperty->SetInt(0);
    if (m_pClickPlaceProperty != nullptr)
        m_pClickPlaceProperty->SetInt(0);
    if (m_pAllowForcesProperty != nullptr)
        m_pAllowForcesProperty->SetBool(true);
    if (m_pMeshAlignmentProperty != nullptr)
        m_pMeshAlignmentProperty->SetInt(0);
}

// Draws the seeds, then applies record i to property i, then adjusts the size scalar. Running
// SetUpSplineProperties afterwards would switch the start node's size variance and parent curves
// back on.
void CGenerator::SetUpPropertyDefaults()
{
    // Generators set up within the same second get the same seeds.
    const std::uint32_t uTime = std::uint32_t(ZelWallClockSeconds());
    std::uint32_t uCursor = 0;
    // The clock picks the starting place of this local cursor; the loop below then takes one draw
    // per seed record.
    SeedRandomIndex(uCursor, uTime);
    for (const SSeedRecord& seed : m_aSeedRecords)
    {
        // The draw is taken before the null test, so a missing property still uses up its number
        // and the seeds after it stay the same.
        const double dDraw = double(DrawRandom(uCursor));
        if (seed.m_pProperty != nullptr)
            seed.m_pProperty->SetInt(qint32(dDraw * kdSetUpSeedScale));
    }
    if (m_pGenerationSeedProperty != nullptr)
    {
        // Reads the table directly and leaves the cursor alone. The index stays within 1 to 9999,
        // even if the unsigned sum wraps: a time of 8999 gives 9999 % 9999 + 1 = 1, and 10000
        // gives 1001 + 1 = 1002.
        const std::uint32_t uIndex = (uTime + 1000u) % 9999u + 1u;
        m_pGenerationSeedProperty->SetInt(qint32(double(g_afRandomTable[uIndex]) * kdSetUpSeedScale));
    }

    // Records without a property at the same index, and properties without a record, are left
    // alone. Both lists must keep the same order.
    const size_t nRecords = std::min(m_aPropertyTemplates.size(), m_apRecordProperties.size());
    for (size_t i = 0; i < nRecords; ++i)
    {
        const SPropertyTemplate& record = m_aPropertyTemplates[i];
        ZelProperty* pProperty = m_apRecordProperties[i];
        if (pProperty == nullptr)
            continue;

        // The record and the property must both be splines before the cast below. If only one of
        // them is, the later branches handle the pair.
        if (record.IsSplineRecord() && pProperty->IsSplineProperty())
        {
            auto* pSpline = static_cast<CSplineProperty*>(pProperty);
            const bool bWhole = record.m_nType == PT_INTEGER;
            if (bWhole)
                pSpline->SetOption(CSplineProperty::kWholeNumber, true);
            // Splines hold floats, so a whole-number default is read as an integer and converted:
            // 3 becomes 3.0. Reading goes by the record's type because the default values are
            // typed as well.
            pSpline->SetValue(bWhole ? float(record.m_defaultValue.GetInt()) : record.m_defaultValue.GetFloat());
            pSpline->SetVariance(bWhole ? float(record.m_defaultVariance.GetInt())
                                        : record.m_defaultVariance.GetFloat());
            pSpline->SetOption(kuProfileCurve, record.HasA(SPropertyTemplate::kA0ProfileCurve));
            pSpline->SetOption(kuParentCurves, record.HasA(SPropertyTemplate::kA1ParentCurve));
            pSpline->SetOption(kuVarianceButton, record.HasA(SPropertyTemplate::kA4VarianceButton));
            pSpline->SetOption(kuValueRow, record.HasA(SPropertyTemplate::kA5ValueRow));
            // The preset is applied only where the record uses the curve; otherwise a curve that
            // already exists is left unchanged.
            if (record.HasA(SPropertyTemplate::kA1ParentCurve))
            {
                pSpline->EnsureParentCurve();
                pSpline->GetParentCurves().front().SetPreset(record.m_nParentCurvePreset);
            }
            if (record.HasA(SPropertyTemplate::kA0ProfileCurve))
            {
                pSpline->EnsureProfileCurve();
                pSpline->GetProfileCurve()->SetPreset(record.m_nProfileCurvePreset);
                // These three options are set only along with a profile curve. Without one they
                // keep their earlier state.
                pSpline->SetOption(kuDistribution, record.HasA(SPropertyTemplate::kA2Distribution));
                pSpline->SetOption(kuFirstGuide, record.HasD(SPropertyTemplate::kD6FirstGuide));
                pSpline->SetOption(kuSecondEditorColor, record.HasA(SPropertyTemplate::kA3SecondEditorColor));
            }
            pSpline->SetValueRange(record.m_fMinimum, record.m_fMaximum);
            pSpline->SetOption(kuPositionClamp, record.HasC(SPropertyTemplate::kC5PositionClamp));
            pSpline->SetOption(kuProfileClamp, record.HasC(SPropertyTemplate::kC6ProfileClamp));
            pSpline->ValueChanged();
        }
        else if (record.HasB(SPropertyTemplate::kB1Multi))
        {
            // The static_cast below is only valid for a real multiproperty. A mismatch is reported
            // with its index and skipped, and the loop carries on with the next record.
            if (!pProperty->IsMultiProperty())
            {
                ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                        "<error>[INTERNAL ERROR - '%s'] property index %d should be a multiproperty "
                                        "but isn't.\n",
                                        qPrintable(GetName()), int(i));
                continue;
            }
            auto* pMulti = static_cast<ZelMultiProperty*>(pProperty);
            const bool bGeometry = record.HasB(SPropertyTemplate::kB2GeometryColumn);
            // Holds the defaults of a new row, and their number depends on the record's flags. A
            // simple-leaf geometry record gets -3, 0, 1.0; a record with neither a geometry nor a
            // mesh column gets just 0, 1.0.
            std::vector<ZelPropertyValue> aDefaults;
            if (bGeometry && record.HasB(SPropertyTemplate::kB4SimpleLeaf))
                aDefaults = {IntValue(knSetupSimpleLeafMesh), IntValue(0), FloatValue(1.0f)};
            else if (bGeometry)
                aDefaults = {IntValue(0), IntValue(0), FloatValue(1.0f)};
            else if (record.HasE(SPropertyTemplate::kE2MeshColumn))
                aDefaults = {IntValue(knSetupSimpleLeafMesh), IntValue(0), FloatValue(1.0f)};
            else
                aDefaults = {IntValue(0), FloatValue(1.0f)};
            // Appended last, whichever list was chosen above: a plain geometry record then has the
            // four values 0, 0, 1.0, 1.
            if (record.HasE(SPropertyTemplate::kE4UvPatchColumn))
                aDefaults.push_back(IntValue(1));
            pMulti->SetDefaults(aDefaults);
            // The row is added after the defaults are known. During serialization the defaults are
            // still set, but no starting row is added.
            if (!IsSerializing())
                pMulti->AddRow();
        }
        else
        {
            pProperty->SetValue(record.m_defaultValue);
            const bool bChoices = record.HasB(SPropertyTemplate::kB0MaterialList) ||
                                  record.HasB(SPropertyTemplate::kB5DisplacementList) ||
                                  record.HasB(SPropertyTemplate::kB6RefreshPropertyBar) ||
                                  !record.m_astrEnumNames.isEmpty();
            // A property that offers choices keeps its default but gets no numeric limits, since
            // the record's minimum and maximum are not applied to it.
            if (bChoices)
                continue;
            // The record stores its limits as floats. For integers they are cut to whole numbers
            // and have to fit a qint32; Booleans, strings and file names get no limits.
            if (record.m_nType == PT_INTEGER)
                pProperty->SetClamp(qint32(record.m_fMinimum), qint32(record.m_fMaximum));
            else if (record.m_nType != PT_BOOLEAN && record.m_nType != PT_STRING && record.m_nType != PT_FILENAME)
                pProperty->SetClamp(double(record.m_fMinimum), double(record.m_fMaximum));
        }
    }

    // The start node's size is set by hand; every other generator's varies along its parents.
    if (m_pSizeScalarProperty != nullptr)
    {
        // Overrides what the table and the records set: for the root both options go off, for
        // others both go on. The profile curve is off in either case.
        m_pSizeScalarProperty->SetOption(kuVarianceButton, !m_bIsRoot);
        m_pSizeScalarProperty->SetOption(kuParentCurves, !m_bIsRoot);
        m_pSizeScalarProperty->SetOption(kuProfileCurve, false);
        m_pSizeScalarProperty->ValueChanged();
    }
}

// ---- Randomizing ----

void CGenerator::Randomize(std::uint32_t* pCursor, bool bQuiet)
{
    // A cursor makes the seeds follow the shared table.
    if (pCursor != nullptr)
        RandomizeWith([pCursor]() { return qint32(double(DrawRandom(*pCursor)) * kdRandomizeSeedScale); }, bQuiet);
    else
        RandomizeWith([]() { return qint32(ZelNextRandomValue()); }, bQuiet);
}

void CGenerator::Randomize(std::mt19937& values, bool bQuiet)
{
    // The engine yields 32 bits. Dropping the lowest one keeps the seed from turning negative:
    // 4294967295 becomes 2147483647.
    RandomizeWith([&values]() { return qint32(values() >> 1); }, bQuiet);
}

// Draws in a fixed order: generation seed, forces seed, then the seed records. With the same
// source of numbers, changing this order would give a tree other seeds.
void CGenerator::RandomizeWith(const std::function<qint32()>& draw, bool bQuiet)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // The undo steps are recorded before any seed changes, so they hold the old state of the
    // generator and its nodes. A quiet call records none.
    if (!bQuiet && pApp != nullptr)
    {
        pApp->AddUndo(this, QStringLiteral("randomize"), false);
        for (CNode* pNode : m_apNodes)
        {
            if (pNode != nullptr)
                pApp->AddUndo(pNode, QStringLiteral("randomize"), false);
        }
    }

    // Hand-drawn generators and those with a stitch-type template node hold on to their generation
    // seed.
    const bool bKeepGenerationSeed = m_bHandDrawn || (m_pTemplateNode != nullptr && m_pTemplateNode->IsStitchType()) ||
                                     KeepsGenerationSeed(m_pModel, this);
    // A kept or missing seed takes no draw, so the seeds below then receive earlier numbers from
    // the sequence.
    if (!bKeepGenerationSeed && m_pGenerationSeedProperty != nullptr)
        m_pGenerationSeedProperty->SetInt(draw());
    if (m_pForcesSeedProperty != nullptr)
        m_pForcesSeedProperty->SetInt(draw());
    for (const SSeedRecord& seed : m_aSeedRecords)
    {
        // Unlike the two seeds above, a record without a property still takes its draw, which
        // keeps the later records in step.
        const qint32 nSeed = draw();
        if (seed.m_pProperty == nullptr)
            continue;
        seed.m_pProperty->SetInt(nSeed);
        seed.m_pProperty->GetInt();
    }
}

// ---- The property bar ----

bool CGenerator::FilterProperty(ZelProperty* pProperty)
{
    // True means the property is shown. The tests run in order and the first one that decides ends
    // the call, so moving one can change the answer for a property named in several lists.
    if (pProperty == nullptr)
        return false;
    const QString strKey = pProperty->GetName();
    const QString strCollections = QStringLiteral("Generation:Collections:");
    if (strKey.startsWith(strCollections))
        return false;
    // Settled this early, the anchors are shown for a generator placed by its parent whatever the
    // later rules say.
    if (pProperty == m_pAnchorsProperty)
        return m_bPlacedByParent;
    if (KeyIs(pProperty, {m_pProximityRangeProperty, m_pProximityWeightProperty}))
        return false;
    // Everything below uses the template node without testing it again, so this return has to stay
    // ahead of it. The property remains visible, and the problem is printed for each property
    // asked about.
    if (m_pTemplateNode == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR - '%s']No template node, computing for this generator disabled.\n",
                                qPrintable(GetName()));
        return true;
    }
    // A node type without generation settings hides the generator's placement settings alone: its
    // own records stay in the bar, the tree's output geometry and level of detail among them.
    if (!m_pTemplateNode->ShowsGenerationProperties() && strKey.startsWith(u"Generation:") &&
        std::find(m_apRecordProperties.begin(), m_apRecordProperties.end(), pProperty) == m_apRecordProperties.end())
        return false;

    // The list can hold null entries, so the first real node is searched for.
    const CNode* pFirstNode = nullptr;
    for (const CNode* pNode : m_apNodes)
    {
        if (pNode != nullptr)
        {
            pFirstNode = pNode;
            break;
        }
    }
    // A generator without nodes does not count as standing directly under the model.
    const bool bUnderModel = pFirstNode != nullptr && pFirstNode->GetParentNode() == nullptr;
    const bool bRestrictsTemplate = m_pTemplateNode->RestrictsGenerationSettings();
    const bool bRestricted = bUnderModel || m_bHandDrawn || bRestrictsTemplate || m_bPlacedByParent;

    // Where the parent decides the placement, the generator's own placement mode, position, clip
    // and related settings are hidden.
    if (bRestricted && m_bPlacedByParent &&
        KeyIs(pProperty, {m_pModeProperty, m_pPositionProperty, m_pExtendParentProperty, m_pClipProperty,
                          m_pClickPlaceProperty}))
        return false;

    if (bRestrictsTemplate)
    {
        // The template's answer is final here: if it shows the seed, the list for generators under
        // the model further down is not reached.
        if (pProperty == m_pGenerationSeedProperty)
            return m_pTemplateNode->ShowsGenerationSeed();
        if (KeyIs(pProperty, {m_pFirstProperty, m_pLastProperty, m_pForcesSeedProperty, m_pAllowForcesProperty,
                              m_pSinkProperty, m_pIncludeContainersProperty, m_pExcludeContainersProperty,
                              m_pPruningProperty, m_pKnockoutProperty, m_pResolutionProperty, m_pSizeScalarProperty,
                              m_pMasksProperty, m_pClipProperty, m_pClickPlaceProperty, m_pRotationProperty,
                              m_pPositionProperty, m_pModeProperty}))
            return false;
        // Extending stays visible if the template supports it, so these two are kept apart from
        // the list above.
        if (KeyIs(pProperty, {m_pExtendParentProperty, m_pExtendCountProperty}) &&
            !m_pTemplateNode->SupportsExtendParent())
            return false;
        if (pProperty == m_pActiveProperty && m_pTemplateNode->HidesActive())
            return false;
    }

    // Asks every existing algorithm, not just the active one, and tells each whether it is active.
    // A single yes hides the property.
    for (int nMode = 0; nMode < knAlgorithmCount; ++nMode)
    {
        CGenerationAlgorithm* pAlgorithm = m_apAlgorithms[size_t(nMode)];
        if (pAlgorithm != nullptr && pAlgorithm->OwnsProperty(pProperty, bRestricted, nMode == m_nActiveAlgorithm))
            return false;
    }

    if (bUnderModel)
    {
        if (KeyIs(pProperty, {m_pGenerationSeedProperty, m_pForcesSeedProperty, m_pRandomizeAllProperty,
                              m_pSeedStyleProperty, m_pFirstProperty, m_pLastProperty, m_pAllowForcesProperty,
                              m_pSinkProperty, m_pIncludeContainersProperty, m_pExcludeContainersProperty,
                              m_pPruningProperty, m_pKnockoutProperty, m_pResolutionProperty,
                              m_pExtendParentProperty, m_pExtendCountProperty, m_pClickPlaceProperty,
                              m_pRotationProperty, m_pPositionProperty, m_pClipProperty, m_pActiveProperty,
                              m_pPassProperty, m_pModeProperty, m_pMeshAlignmentProperty}))
            return false;
        // The force properties are created per entry and have no member of their own to list
        // above, so they are matched one by one.
        for (const SGeneratorForceEntry& entry : m_aForceEntries)
        {
            if (entry.m_pProperty == pProperty)
                return false;
        }
    }

    if (m_bHandDrawn &&
        KeyIs(pProperty, {m_pGenerationSeedProperty, m_pFirstProperty, m_pLastProperty, m_pIncludeContainersProperty,
                          m_pExcludeContainersProperty, m_pPruningProperty, m_pKnockoutProperty,
                          m_pResolutionProperty, m_pMeshAlignmentProperty}))
        return false;

    // Changes the property rather than the answer: it may be greyed out yet still be shown, as the
    // call goes on to the tests below.
    if (pProperty == m_pClickPlaceProperty)
        pProperty->SetEnabled(m_pTemplateNode->SupportsClickPlace());

    // A forces seed has no use without forces, so it appears only when there is an entry.
    if (pProperty == m_pForcesSeedProperty)
        return !m_aForceEntries.empty();
    for (size_t s = 0; s < m_aSeedRecords.size(); ++s)
    {
        // The template knows a seed by its place in the records, so reordering them would change
        // which seeds are shown.
        if (m_aSeedRecords[s].m_pProperty == pProperty)
            return m_pTemplateNode->ShowsSeed(int(s));
    }
    // A real node decides if there is one; a generator without nodes falls back on its template.
    const CNode* pDecider = pFirstNode != nullptr ? pFirstNode : m_pTemplateNode;
    return pDecider->IsPropertyVisible(pProperty, &m_apRecordProperties, m_bHandDrawn,
                                       ComputesVertexColors(m_pModel));
}

// An index out of range counts as not shown. A valid one runs the full filter, including its
// change to the enabled state of the click place.
bool CGenerator::IsPropertyEnabledAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= int(m_apRecordProperties.size()))
        return false;
    return FilterProperty(m_apRecordProperties[size_t(nIndex)]);
}

// ---- Small queries and requests ----

std::int32_t CGenerator::GetGenerationSeed()
{
    // A generator without the property answers 0, which a caller cannot tell from a stored 0.
    return m_pGenerationSeedProperty != nullptr ? m_pGenerationSeedProperty->GetInt() : 0;
}

std::int32_t CGenerator::GetClickPlace()
{
    if (m_pTemplateNode == nullptr || !m_pTemplateNode->SupportsClickPlace() || m_pClickPlaceProperty == nullptr)
        return knClickPlaceNone;
    // The stored word: placement asks while nodes compute.
    return m_pClickPlaceProperty->GetValue().GetInt();
}

void CGenerator::SetClickPlace(std::int32_t nValue)
{
    if (m_pClickPlaceProperty != nullptr)
        m_pClickPlaceProperty->SetInt(nValue);
}

bool CGenerator::IsClickPlaceMode3()
{
    return GetClickPlace() == knClickPlaceReady;
}

bool CGenerator::GetAnchor(int nIndex, AnchorRecord& record) const
{
    // On a bad index the caller's record is left as it was, so the result must be tested before
    // the record is read.
    if (nIndex < 0 || nIndex >= int(m_aAnchorRecords.size()))
        return false;
    record = m_aAnchorRecords[size_t(nIndex)];
    return true;
}

// Collects the descendants the model finds for this generator and looks for the argument among
// them. So the argument is the lower of the two in the tree. The cast is needed because the model
// takes a non-const pointer.
bool CGenerator::IsDescendantOf(CGenerator* pGenerator) const
{
    if (m_pModel == nullptr || pGenerator == nullptr)
        return false;
    std::vector<CGenerator*> apDescendants;
    m_pModel->GetDescendantGenerators(const_cast<CGenerator*>(this), apDescendants);
    return std::find(apDescendants.begin(), apDescendants.end(), pGenerator) != apDescendants.end();
}

QString CGenerator::GetGeometryKind() const
{
    return m_pTemplateNode != nullptr ? m_pTemplateNode->GetGeometryKind(&m_apRecordProperties) : QString();
}

void CGenerator::ApplyWindSettings(float fFirst, float fSecond)
{
    if (m_pTemplateNode != nullptr)
        m_pTemplateNode->ApplyWindSettings(m_apRecordProperties, fFirst, fSecond);
}

void CGenerator::RefreshWindSettings()
{
    // Redraws without regenerating: the nodes stay, the buffers are marked for refilling, and only
    // the visible nodes are invalidated.
    m_messageQueue.Reset();
    m_bRenderBuffersDirty = true;
    for (CNode* pNode : m_apVisibleNodes)
    {
        if (pNode != nullptr)
            pNode->Invalidate();
    }
}

void CGenerator::ClearNodeEdits()
{
    if (GetLevel() < 1)
        return;
    // Rebuilding comes first, so the loop clears the nodes that exist afterwards. Generators below
    // level 1 are left out altogether.
    Rebuild();
    for (CNode* pNode : m_apNodes)
    {
        if (pNode == nullptr)
            continue;
        pNode->ClearNodeEdits();
        pNode->ClearHandDrawn();
    }
}

void CGenerator::ResetLightmapWeights()
{
    if (m_pTemplateNode != nullptr)
        m_pTemplateNode->ResetLightmapWeights(m_apRecordProperties);
}

// Copies the name and the display state only; properties, nodes and seeds stay with their
// generator.
void CGenerator::CopyStateTo(CGenerator* pGenerator) const
{
    if (pGenerator == nullptr)
        return;
    pGenerator->SetHidden(IsHidden());
    pGenerator->SetName(GetName());
    pGenerator->m_bCollapsed = m_bCollapsed;
    pGenerator->m_bHiddenByCollapse = m_bHiddenByCollapse;
    pGenerator->m_bHasDescendants = m_bHasDescendants;
}

// Settles this generator's flag, then hands the settled value, not the one it received, down to
// its children.
void CGenerator::PropagateFocusFlag(std::int32_t nFlag)
{
    std::int32_t nFocus = nFlag;
    if (m_pTemplateNode != nullptr)
    {
        bool bFirst = false;
        bool bSecond = false;
        // Types that do not answer the third flag leave the focus as it was decided.
        bool bAllowed = true;
        m_pTemplateNode->CheckForceFlagsDefault(&m_apRecordProperties, bFirst, bSecond, bAllowed, nFlag != 0);
        // Later answers win. With an incoming 1, the first flag alone gives 0, the first and
        // second together give 1, and a refusal by the third gives 0 in any case.
        if (bFirst)
            nFocus = 0;
        if (bSecond)
            nFocus = 1;
        // Records the second answer even if the refusal below resets the flag to 0. Without a
        // template node it keeps its old value.
        m_bFocusSource = bSecond;
        if (!bAllowed)
            nFocus = 0;
    }
    m_nFocusFlag = nFocus;

    std::vector<CGenerator*> apChildren;
    if (m_pModel != nullptr)
        m_pModel->GetChildGenerators(this, apChildren);
    for (CGenerator* pChild : apChildren)
    {
        // Stops a generator linked to itself from calling itself. Longer loops are not caught, so
        // the recursion relies on the graph having none.
        if (pChild != nullptr && pChild != this)
            pChild->PropagateFocusFlag(nFocus);
    }
}

// Follows the links that end at this generator back to their sources, and makes the visible nodes
// there drop their asset caches.
void CGenerator::RefreshLinkedNodes()
{
    if (m_pModel == nullptr)
        return;
    std::vector<CLink*> apLinks;
    m_pModel->GetLinksTo(this, apLinks);
    for (CLink* pLink : apLinks)
    {
        CGenerator* pSource = pLink != nullptr ? pLink->GetSource() : nullptr;
        if (pSource == nullptr)
            continue;
        for (CNode* pNode : pSource->m_apVisibleNodes)
        {
            if (pNode != nullptr)
                pNode->ClearAssetCaches();
        }
    }
}

bool CGenerator::TakePassReport()
{
    // The report is taken once per finished pass; a pass that has not finished arms it again.
    if (!m_bFinishedThisPass)
    {
        m_bPassReported = false;
        return false;
    }
    if (m_bPassReported)
        return false;
    m_bPassReported = true;
    return true;
}

bool CGenerator::IsPassFinished() const
{
    return m_bFinishedThisPass;
}

std::int32_t CGenerator::GetFocusFlag() const
{
    return m_nFocusFlag;
}

bool CGenerator::ActiveAlgorithmFlagsParent() const
{
    // The active index may have no algorithm behind it, which counts as no.
    const CGenerationAlgorithm* pAlgorithm = GetAlgorithm(m_nActiveAlgorithm);
    return pAlgorithm != nullptr && pAlgorithm->FlagsParentGenerator();
}
