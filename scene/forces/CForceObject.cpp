/*
 * Builds a force's editable properties, stores its source generators in XML, decides what the
 * property editor shows and reports changes to the host. The constructor creates the properties
 * and keeps a pointer to most of them; later methods recognise a property by comparing those
 * pointers, or by its key for table rows. Most decisions branch on m_nType and m_nSource, above
 * all on whether the force is a geometry force and where its mesh comes from. The host is
 * optional, so the methods test it before use.
 */
#include "scene/forces/CForceObject.h"

#include "framework/CSplineProperty.h"
#include "framework/PropertyKeyDescriptions.h"
#include "framework/SBox.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "scene/forces/IForceHost.h"

#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <cfloat>
#include <cstring>

namespace
{
// Picks the default colour row of the next force constructed.
std::atomic<unsigned> g_uForceColorCounter{0};

// Each row is red, green, blue and alpha; the constructor takes the rows in turn.
constexpr float kafForceDefaultColors[4][4] = {
    {0.75f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.88f, 0.75f, 1.0f}, {0.75f, 1.0f, 0.75f, 1.0f}, {1.0f, 0.75f, 1.0f, 1.0f}};

// Indexed by the stored type value, so Geometry must stay at index 6. The constructor's choice
// list has another order, and the two must not be copied over each other.
const char* const kapForceTypeNames[CForceObject::knTypeCount] = {
    "Direction", "Magnet", "Gnarl", "Twist", "Curl", "Planar", "Geometry", "Return", "Season light", "Season wind",
    "Knockout"};

// Creates the property under the key that lookups use and, where given, a separate name for the
// editor. "Mesh:Force action", for one, is presented as "Behavior:Force action", so moving a
// property in the editor needs no change of key.
ZelProperty* MakeForceProperty(CForceObject* pForce, const char* pKey, int nType, const char* pEditorName = nullptr)
{
    ZelProperty* pProperty = pForce->CreateProperty(QString::fromLatin1(pKey), nType, 1);
    if (pEditorName != nullptr)
        pProperty->SetEditorName(QString::fromLatin1(pEditorName));
    return pProperty;
}

void SetForceChoices(ZelProperty* pProperty, const QStringList& astrNames, const QList<qint32>& anValues)
{
    pProperty->SetEnumeration(astrNames, anValues);
}

// The curve properties are used only through their profile curves.
CSplineProperty* MakeForceCurve(CForceObject* pForce, const char* pKey, const char* pEditorName = nullptr)
{
    auto* pCurve = new CSplineProperty(QString::fromLatin1(pKey), pForce);
    pForce->AddProperty(pCurve);
    if (pEditorName != nullptr)
        pCurve->SetEditorName(QString::fromLatin1(pEditorName));
    pCurve->SetOption(CSplineProperty::kHasValue, false);
    pCurve->SetOption(CSplineProperty::kVarianceInUse, false);
    pCurve->SetEnableFlags(false, true);
    return pCurve;
}
} // namespace

// Orders ids by their raw bytes. The order carries no meaning, but it is consistent, and equal ids
// compare false both ways, so that a set keeps one of each.
bool CForceObject::SGuidLess::operator()(const SGUID& a, const SGUID& b) const
{
    return std::memcmp(&a, &b, sizeof(SGUID)) < 0;
}

CForceObject::CForceObject(CTreeModel* pModel) : CArborvaneBaseObject(pModel)
{
    const QStringList astrTypes = {QStringLiteral("Direction"), QStringLiteral("Magnet"), QStringLiteral("Gnarl"),
                                   QStringLiteral("Twist"), QStringLiteral("Curl"), QStringLiteral("Planar"),
                                   QStringLiteral("Return"), QStringLiteral("Season light"),
                                   QStringLiteral("Season wind"), QStringLiteral("Knockout"),
                                   QStringLiteral("Geometry")};
    // Values pair with the names by position, not by size: Return, seventh in the list, is 7, and
    // Geometry, listed last, is 6. A new type needs an entry in both lists and a name at its value
    // in kapForceTypeNames.
    const QList<qint32> anTypes = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 6};
    const QStringList astrForceActions = {QStringLiteral("Avoid"), QStringLiteral("Attract"), QStringLiteral("None")};
    const QStringList astrCollide = {QStringLiteral("None"), QStringLiteral("Obstruct"), QStringLiteral("Prune"),
                                     QStringLiteral("Stop")};
    const QStringList astrAttenuation = {QStringLiteral("None"), QStringLiteral("Linear"),
                                         QStringLiteral("Quadratic"), QStringLiteral("Hard")};

    m_pEnabled = MakeForceProperty(this, "Force:Enabled", PT_BOOLEAN);
    m_pEnabled->SetBool(true);
    m_pType = MakeForceProperty(this, "Force:Type", PT_INTEGER);
    SetForceChoices(m_pType, astrTypes, anTypes);
    m_pStrength = MakeForceProperty(this, "Force:Strength", PT_REAL);
    m_pStrength->SetReal(0.5);
    m_pAlignStrength = MakeForceProperty(this, "Force:Align strength", PT_REAL);
    // With FLT_MAX as the upper end, the clamp in effect only keeps negative values out.
    m_pAlignStrength->SetClamp(0.0, double(FLT_MAX));
    m_pColor = MakeForceProperty(this, "Force:Color", PT_COLOR);
    m_pIndicatorScale = MakeForceProperty(this, "Force:Indicator scale", PT_REAL);
    m_pIndicatorScale->SetClamp(0.0, double(FLT_MAX));
    m_pIndicatorScale->SetReal(1.0);
    m_pNormalsProjection = MakeForceProperty(this, "Force:Normals projection", PT_INTEGER);
    SetForceChoices(m_pNormalsProjection,
                    {QStringLiteral("Disabled"), QStringLiteral("Enabled (used by global lighting)")}, {0, 1});
    m_pForceAction = MakeForceProperty(this, "Mesh:Force action", PT_INTEGER, "Behavior:Force action");
    SetForceChoices(m_pForceAction, astrForceActions, {0, 1, 2});
    // Value 2 is None in this list, so a new force neither avoids nor attracts through this
    // setting; 0 would mean Avoid.
    m_pForceAction->SetInt(2);
    m_pCollideAction = MakeForceProperty(this, "Mesh:Collide action", PT_INTEGER, "Behavior:Collide action");
    SetForceChoices(m_pCollideAction, astrCollide, {0, 1, 2, 3});
    m_pKeepAction = MakeForceProperty(this, "Mesh:Keep action", PT_INTEGER, "Behavior:Keep action");
    SetForceChoices(m_pKeepAction, {QStringLiteral("All"), QStringLiteral("Hits"), QStringLiteral("Misses")},
                    {0, 1, 2});
    m_pSource = MakeForceProperty(this, "Mesh:Source", PT_INTEGER, "Geometry:Source");
    SetForceChoices(m_pSource, {QStringLiteral("Mesh asset"), QStringLiteral("Generators")}, {0, 1});
    m_pSelectGenerators = MakeForceProperty(this, "Geometry:Select generators", PT_BOOLEAN);

    // The key suffixes and the types are parallel lists, one entry per column of the behaviour
    // table, and %d stands for the row number. A new column needs an entry in both, and in the
    // defaults below.
    m_pActions = CreateMultiProperty(QStringLiteral("Behavior:Actions"),
                                     {QStringLiteral(":Set %d:Hidden ID"), QStringLiteral(":Set %d:Name"),
                                      QStringLiteral(":Set %d:Force"), QStringLiteral(":Set %d:Collide")},
                                     {PT_INTEGER, PT_STRING, PT_INTEGER, PT_INTEGER}, 1);
    if (m_pActions != nullptr)
    {
        // One default per column in the same order: the id, an empty name, then 1 for Force, which
        // is Attract, and 1 for Collide, which is Obstruct.
        m_pActions->SetDefaults({ZelPropertyValue::FromWord(0xffffffffu), ZelPropertyValue(),
                                 ZelPropertyValue::FromWord(1), ZelPropertyValue::FromWord(1)});
        // Columns count from 0, so 2 is Force and 3 is Collide.
        m_pActions->SetChildEnumeration(2, astrForceActions, {0, 1, 2}, {});
        m_pActions->SetChildEnumeration(3, astrCollide, {0, 1, 2, 3}, {});
        // The first row is added once the defaults and choices are in place, so that a new force
        // starts with one behaviour.
        m_pActions->AddRow();
    }

    m_pMeshProperty = MakeForceProperty(this, "Mesh:Mesh", PT_INTEGER, "Geometry:Mesh Asset:Mesh");
    // None with id 0 is the only choice set up here, as it is for the material further down.
    SetForceChoices(m_pMeshProperty, {QStringLiteral("None")}, {0});
    m_pIncludeInModel = MakeForceProperty(this, "Mesh:Include in model", PT_BOOLEAN,
                                          "Geometry:Mesh Asset:Include in model");
    m_pAmbientOccluder = MakeForceProperty(this, "Mesh:Ambient occluder", PT_BOOLEAN,
                                           "Geometry:Mesh Asset:Ambient occluder");
    m_pMeshColor = MakeForceProperty(this, "Mesh:Material:Color", PT_COLOR, "Geometry:Mesh Asset:Display color");
    m_pMeshColor->SetColor(127.0f / 255.0f, 127.0f / 255.0f, 140.0f / 255.0f, 1.0f);
    m_pMaterial = MakeForceProperty(this, "Mesh:Material:Material", PT_INTEGER, "Geometry:Mesh Asset:Material");
    SetForceChoices(m_pMaterial, {QStringLiteral("None")}, {0});
    m_pLevelOfDetail = MakeForceCurve(this, "Mesh:Level of detail", "Geometry:Mesh Asset:Level of detail");
    m_pLevelOfDetail->SetOption(CSplineProperty::kEditorOption12, true);
    m_pLevelOfDetail->ValueChanged();
    // The profile curve has to exist before the preset can be applied to it, so this call comes
    // before GetProfileCurve.
    m_pLevelOfDetail->EnsureProfileCurve();
    if (ZelBezierSpline* pCurve = m_pLevelOfDetail->GetProfileCurve())
        pCurve->SetPreset(5);
    m_pLightmapScale = MakeForceProperty(this, "Mesh:Material:Lightmap:Scale", PT_REAL,
                                         "Geometry:Mesh Asset:Lightmap scale");
    m_pLightmapScale->SetClamp(0.0, double(FLT_MAX));
    m_pLightmapScale->SetReal(1.0);
    m_pObstructionDistance = MakeForceProperty(this, "Mesh:Obstruction distance", PT_REAL,
                                               "Behavior:Obstruction distance");
    m_pMaxIterations = MakeForceProperty(this, "Mesh:Max iterations", PT_INTEGER, "Behavior:Max iterations");
    // The lower limit of 1 rules out a count of zero tries.
    m_pMaxIterations->SetClamp(qint32(1), qint32(1073741823));
    m_pMaxIterations->SetInt(30);
    m_pMaxAngle = MakeForceProperty(this, "Mesh:Max angle", PT_REAL, "Behavior:Max angle");
    m_pMaxAngle->SetClamp(0.0, 1.0);
    m_pMaxAngle->SetReal(0.5);
    m_pGiveUpAction = MakeForceProperty(this, "Mesh:Give up action", PT_INTEGER, "Behavior:Give up action");
    // Value 1 is left out on purpose of the numbering: Prune 2 and Stop 3 match the collide list,
    // where 1 is Obstruct, and Destroy 4 exists only here. The values must therefore not be
    // renumbered to follow the positions.
    SetForceChoices(m_pGiveUpAction,
                    {QStringLiteral("None"), QStringLiteral("Prune"), QStringLiteral("Stop"), QStringLiteral("Destroy")},
                    {0, 2, 3, 4});
    m_pDebug = MakeForceProperty(this, "Behavior:Debug", PT_INTEGER);

    m_pAttenuationType = MakeForceProperty(this, "Attenuation:Type", PT_INTEGER);
    SetForceChoices(m_pAttenuationType, astrAttenuation, {0, 1, 2, 3});
    m_pAttenuationDistance = MakeForceProperty(this, "Attenuation:Distance", PT_REAL);
    m_pAttenuationDistance->SetClamp(0.0, double(FLT_MAX));
    m_pAttenuationDistance->SetReal(15.0);
    m_pAttenuationFalloff = MakeForceProperty(this, "Attenuation:Falloff distance", PT_REAL);
    m_pAttenuationFalloff->SetClamp(0.0, double(FLT_MAX));
    m_pAttenuationFalloff->SetReal(5.0);
    // The alignment has its own type, distance and falloff beside the three above, so it can fade
    // over another range than the force's strength.
    m_pAlignType = MakeForceProperty(this, "Attenuation:Align:Type", PT_INTEGER);
    SetForceChoices(m_pAlignType, astrAttenuation, {0, 1, 2, 3});
    m_pAlignDistance = MakeForceProperty(this, "Attenuation:Align:Distance", PT_REAL);
    m_pAlignDistance->SetClamp(0.0, double(FLT_MAX));
    m_pAlignDistance->SetReal(1.0);
    m_pAlignFalloff = MakeForceProperty(this, "Attenuation:Align:Falloff distance", PT_REAL);
    m_pAlignFalloff->SetClamp(0.0, double(FLT_MAX));
    m_pAlignFalloff->SetReal(0.5);
    m_pInclude = MakeForceProperty(this, "Attenuation:Container forces:Include", PT_STRING);
    m_pExclude = MakeForceProperty(this, "Attenuation:Container forces:Exclude", PT_STRING);
    m_pIndicator = MakeForceProperty(this, "Attenuation:Indicator", PT_INTEGER);
    SetForceChoices(m_pIndicator, {QStringLiteral("Selected"), QStringLiteral("Always"), QStringLiteral("Never")},
                    {0, 1, 2});
    m_pStartFrame = MakeForceProperty(this, "Animation:Start frame", PT_INTEGER);
    m_pDuration = MakeForceProperty(this, "Animation:Duration", PT_INTEGER);
    m_pDuration->SetClamp(qint32(0), qint32(1073741823));
    m_pDuration->SetInt(300);
    m_pProfile = MakeForceCurve(this, "Animation:Profile");
    m_pLifetime = MakeForceCurve(this, "Animation:Growth:Lifetime %");

    CreateTransformProperties(true, true, true);

    // The remainder cycles through the four rows, so the fifth force gets the first colour again.
    // The counter is unsigned and its range is a multiple of 4, so the cycle continues unbroken
    // when it wraps. Being atomic, it gives forces constructed at the same time different counts.
    const float* pColor = kafForceDefaultColors[g_uForceColorCounter.fetch_add(1) % 4];
    m_pColor->SetColor(pColor[0], pColor[1], pColor[2], pColor[3]);

    for (int i = 0; i < 3; ++i)
    {
        // The first three entries are the minima and the last three the maxima. Starting them
        // inverted marks the box as empty: the first point merged in, say x = 2, becomes both the
        // minimum and the maximum.
        m_fBounds[i] = FLT_MAX;
        m_fBounds[i + 3] = -FLT_MAX;
    }
    SetBoundingBox(SBox());
    std::memcpy(m_afMeshTransform, SMatrix4x4().m_afData, sizeof(m_afMeshTransform));
    std::memcpy(m_afNormalMatrix, SMatrix3x3().m_afData, sizeof(m_afNormalMatrix));
    // Set last, because SetName uses it to tell a rename of a finished force from a name given
    // during construction.
    m_bConstructed = true;
}

CForceObject::~CForceObject()
{
    // Both run in the destructor's body, before the members are destroyed, so the owned host still
    // exists while the scenes and the quadric are released.
    ReleaseScenes();
    FreeQuadric();
}

void CForceObject::SetHost(std::unique_ptr<IForceHost> pHost)
{
    // Takes ownership and destroys the previous host, so a pointer to that one must not be kept.
    // Passing null detaches the force, and m_pHost is then null as well.
    m_pOwnedHost = std::move(pHost);
    m_pHost = m_pOwnedHost.get();
}

SGUID CForceObject::GetClassId() const
{
    static constexpr std::uint8_t kauId[16] = {0xe9, 0xdd, 0x9c, 0x2d, 0xe3, 0x30, 0xe6, 0x4a,
                                               0x8c, 0xfd, 0x02, 0x15, 0xd5, 0xf4, 0x17, 0xca};
    SGUID guid;
    // The id is copied byte by byte in memory order; the assertion stops the build if the
    // structure and the array ever differ in size.
    static_assert(sizeof(SGUID) == sizeof(kauId));
    std::memcpy(&guid, kauId, sizeof(kauId));
    return guid;
}

QString CForceObject::GetTypeKey() const
{
    return QStringLiteral("Force");
}

QString CForceObject::ForceTypeName(std::int32_t nType)
{
    // The range test comes before the array access, so an unknown type yields an empty string
    // instead of reading past the table.
    return IsKnownType(nType) ? QString::fromLatin1(kapForceTypeNames[nType]) : QString();
}

QString CForceObject::GetTypeName() const
{
    return ForceTypeName(m_nType);
}

void CForceObject::SetForceType(std::int32_t nType)
{
    // The property is written before Refresh runs, so that Refresh finds the new value. m_nType is
    // not assigned here, which is why the call cannot be dropped.
    m_pType->SetInt(nType);
    Refresh();
}

bool CForceObject::SetName(const QString& strName)
{
    // The host may change the requested name to make it unique, so the resulting name can differ
    // from strName although the result is true. Without a host the name is taken as it is.
    ZelBase::SetName(m_pHost != nullptr ? m_pHost->MakeUniqueForceName(strName, this) : strName);
    // A rename can affect generators that refer to this force, so the host is told to look at
    // those references again.
    if (m_bConstructed && m_pHost != nullptr)
        m_pHost->SetGeneratorReferencesDirty();
    return true;
}

void CForceObject::SetSelected(bool bSelected)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Mode 2 is left before the selection takes effect, and only when selecting; deselecting keeps
    // the current mode.
    if (bSelected && pApp != nullptr && pApp->GetManipulatorMode() == 2)
        pApp->SetManipulatorMode(0);
    ZelDisplayObject::SetSelected(bSelected);
    // Selecting a hidden force also brings it into view. Deselecting does not hide it again.
    if (bSelected)
        SetHidden(false);
}

void CForceObject::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    // This mark is what ReadExtraXml puts into m_bBehaviorTableCurrent; data without it reads as
    // false.
    xml.SetChildBool("fmv2", true);
    // A child that could not be begun must not be exited, hence the early return here and the
    // continue in the loop. Each successful BeginChild has one ExitChild.
    if (!xml.BeginChild("Generators"))
        return;
    for (const SGUID& guid : m_setSourceGuids)
    {
        if (!xml.BeginChild("Generator"))
            continue;
        // The id is stored as its raw bytes, so the reader has to ask for the same size.
        xml.SetChildBinary("guid", &guid, sizeof(SGUID));
        xml.ExitChild();
    }
    xml.ExitChild();
}

void CForceObject::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    m_nLodCount = 1;
    m_bBehaviorTableCurrent = xml.GetChildBool("fmv2", false);
    // Two levels are entered, the list and its first entry, and each has its own exit. An empty
    // list fails the inner test and still leaves the outer level properly.
    if (xml.EnterChild("Generators"))
    {
        if (xml.EnterFirstChild())
        {
            do
            {
                // In a do-while loop, continue jumps to the condition, so NextSibling still runs
                // and an unnamed node is passed over without looping on it.
                if (xml.GetName().empty())
                    continue;
                SGUID guid;
                // An entry whose id cannot be read is skipped, and a repeated id is kept once by
                // the set.
                if (xml.GetChildBinary("guid", &guid, sizeof(SGUID)))
                    m_setSourceGuids.insert(guid);
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        xml.ExitChild();
    }
    // Reading only marks the indicator models and the mesh display as out of date; neither is
    // rebuilt here.
    m_bReloadIndicatorModels = true;
    m_bRebuildMeshDisplay = true;
}

void CForceObject::OnPropertyAction(ZelProperty* pProperty)
{
    // The property acts as a button. It does its work only for a geometry force fed by generators
    // and is not passed on to the base class in either case.
    if (pProperty == m_pSelectGenerators)
    {
        if (m_nType != knTypeGeometry || m_nSource != knSourceGenerators)
            return;
        ZelSysApp* pApp = ZelSysApp::Get();
        // Everything is deselected first, so that the source generators alone end up selected. The
        // editor refresh follows, once the new selection stands.
        if (pApp != nullptr)
            pApp->SetAllSelected(false);
        if (m_pHost != nullptr)
        {
            std::vector<CGenerator*> apGenerators;
            GetGenerators(apGenerators);
            m_pHost->SelectGenerators(apGenerators);
        }
        if (pApp != nullptr)
            pApp->RequestGenerationEditorRefresh(true, false);
        return;
    }
    ZelDisplayObject::OnPropertyAction(pProperty);
}

QString CForceObject::GetPropertyDescription(ZelProperty* pProperty)
{
    // The keys are the property keys, not the editor names, so an entry reads "Mesh:Keep action"
    // even though the editor files it under Behavior. Rows of the behaviour table share one entry
    // per column.
    static const SPropertyKeyText s_aDescriptions[] = {
        {"Animation:Duration", "Number of frames the force's animation lasts"},
        {"Animation:Growth:Lifetime %", "Strength of the force over the growth of the nodes it acts on"},
        {"Animation:Profile", "Strength of the force over its animation"},
        {"Animation:Start frame", "Frame at which the force's animation starts"},
        {"Attenuation:Align:Distance", "Distance at which the force's alignment has faded out"},
        {"Attenuation:Align:Falloff distance", "Distance over which the force's alignment fades out"},
        {"Attenuation:Align:Type", "How the force's alignment fades with distance"},
        {"Attenuation:Container forces:Exclude", "Geometry forces outside of which this force acts"},
        {"Attenuation:Container forces:Include", "Geometry forces inside of which this force acts"},
        {"Attenuation:Distance", "Distance at which the force has faded out"},
        {"Attenuation:Falloff distance", "Distance over which the force fades out"},
        {"Attenuation:Indicator", "When the extent of the force's fading is drawn"},
        {"Attenuation:Type", "How the force fades with distance"},
        {"Behavior:Actions", "Behaviours that nodes can take toward this force"},
        {"Behavior:Actions:Collide", "What nodes of this behaviour do when they hit the geometry"},
        {"Behavior:Actions:Force", "Whether nodes of this behaviour avoid or are drawn to the geometry"},
        {"Behavior:Actions:Hidden ID", "Identifier of this behaviour"},
        {"Behavior:Actions:Name", "Name of this behaviour, which generators pick it by"},
        {"Force:Align strength", "How strongly nodes turn to follow the force's direction"},
        {"Force:Color", "Colour the force is drawn in"},
        {"Force:Enabled", "Lets the force act on the tree"},
        {"Force:Indicator scale", "Size of the force's icon"},
        {"Force:Normals projection", "Lets the global lighting project normals from this force's mesh"},
        {"Force:Strength", "How strongly the force acts"},
        {"Force:Type", "Kind of force"},
        {"Geometry:Select generators", "Selects the generators whose geometry makes this force's mesh"},
        {"Mesh:Ambient occluder", "Lets the force's mesh darken the tree's ambient occlusion"},
        {"Mesh:Collide action", "What nodes do when they hit the force's mesh"},
        {"Mesh:Force action", "Whether nodes avoid or are drawn to the force's mesh"},
        {"Mesh:Give up action", "What happens to a node that cannot get past the mesh"},
        {"Mesh:Include in model", "Includes the force's mesh in the exported model"},
        {"Mesh:Keep action", "Which nodes are kept: all, those that hit the mesh or those that miss it"},
        {"Mesh:Level of detail", "How the force's mesh is reduced at lower levels of detail"},
        {"Mesh:Material:Color", "Colour the force's mesh is drawn in"},
        {"Mesh:Material:Lightmap:Scale", "Share of the lightmap given to the force's mesh"},
        {"Mesh:Material:Material", "Material of the force's mesh"},
        {"Mesh:Max angle", "Largest turn a node may take to get past the mesh"},
        {"Mesh:Max iterations", "Most tries a node takes to get past the mesh"},
        {"Mesh:Mesh", "Mesh asset that gives the force its shape"},
        {"Mesh:Obstruction distance", "Distance at which nodes start to avoid the mesh"},
        {"Mesh:Source", "Where the force's mesh comes from: a mesh asset or generators"},
    };
    if (pProperty == nullptr)
        return QString();
    // A row of the behaviour table: "Behavior:Actions:Set <n>:<column>".
    QString strKey = pProperty->GetName();
    static const QRegularExpression s_row(QStringLiteral(":Set \\d+:"));
    // Removes the row number so that all rows find the same text: "Behavior:Actions:Set 3:Force"
    // becomes "Behavior:Actions:Force". Keys without such a part stay as they are.
    strKey.replace(s_row, QStringLiteral(":"));
    const QString strText = FindPropertyKeyText(s_aDescriptions, strKey);
    // A key without a text here falls back to the base class, which also covers properties this
    // class does not describe.
    return strText.isEmpty() ? ZelDisplayObject::GetPropertyDescription(pProperty) : strText;
}

bool CForceObject::IsActionProperty(ZelProperty* pProperty)
{
    // Has to name the same button that OnPropertyAction handles; a new button needs an entry in
    // both.
    return pProperty == m_pSelectGenerators || ZelDisplayObject::IsActionProperty(pProperty);
}

// Decides by a chain of tests in which the first match wins, so their order matters. Whatever no
// test claims is shown, and the base class is not consulted.
bool CForceObject::IsPropertyShown(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    const QString strKey = pProperty->GetName();
    const bool bGeometry = m_nType == knTypeGeometry;
    const bool bMeshAsset = bGeometry && m_nSource == knSourceMeshAsset;
    // Must come before the behaviour table's test: the id column's key also begins with the
    // table's prefix and would otherwise show for geometry forces.
    if (strKey.contains(QLatin1String("Hidden ID")) || pProperty == m_pDebug)
        return false;
    if (pProperty == m_pSelectGenerators)
        return bGeometry && m_nSource == knSourceGenerators;
    // These three are hidden for all force types, although the constructor still creates them; the
    // table's rows offer force and collide choices of their own.
    if (pProperty == m_pForceAction || pProperty == m_pCollideAction || pProperty == m_pKeepAction)
        return false;
    if (pProperty == m_pSource)
        return bGeometry;
    // A mesh made from generators has no use for these, so they need both the geometry type and
    // the mesh asset source.
    if (pProperty == m_pMeshProperty || pProperty == m_pMeshColor || pProperty == m_pMaterial ||
        pProperty == m_pIncludeInModel || pProperty == m_pAmbientOccluder || pProperty == m_pLevelOfDetail ||
        pProperty == m_pLightmapScale)
        return bMeshAsset;
    // A row's key may carry the full prefix or begin directly with ":Set ", so both forms are
    // tested.
    if (pProperty == m_pActions || strKey.startsWith(QLatin1String("Behavior:Actions")) ||
        strKey.startsWith(QLatin1String(":Set ")))
        return bGeometry;
    if (pProperty == m_pMaxIterations || pProperty == m_pMaxAngle || pProperty == m_pGiveUpAction ||
        pProperty == m_pObstructionDistance)
        return false;
    if (strKey.startsWith(QLatin1String("Mesh:Collections:")))
        return false;
    // Shown for every force type but editable only for geometry. This query therefore also changes
    // the property's enabled state.
    if (pProperty == m_pNormalsProjection)
        pProperty->SetEnabled(bGeometry);
    return true;
}

void CForceObject::InvalidateTransform(bool /*bFromAncestor*/)
{
    const SVector3 vecScale = GetScale();
    // The comparison is exact, so scales that differ only by rounding count as non-uniform.
    m_bUniformScale = vecScale.x == vecScale.y && vecScale.y == vecScale.z;
    // Marked before the host test, so that a force without a host still knows its scenes are out
    // of date. Nothing is rebuilt here.
    m_bScenesStale = true;
    if (m_pHost == nullptr)
        return;
    // The scale flag and the stale mark are already set when the host is told, so a host that asks
    // the force back sees its new state.
    m_pHost->OnForceChanged(this);
    // The model's statistics depend on this force only when it is a visible geometry force
    // included in the model; other changes leave them alone.
    if (m_nType == knTypeGeometry && m_pIncludeInModel->GetBool() && !IsHiddenOrIsolated())
        m_pHost->SetStatisticsDirty();
    // Value 1 is the choice in which global lighting uses the force's normals, so a moved force
    // has to send the lighting again.
    if (m_pNormalsProjection->GetInt() == 1)
        m_pHost->PushGlobalLighting();
}

bool CForceObject::HasTransform() const
{
    // Geometry taken from generators is the one case without a transform; a geometry force with a
    // mesh asset and all the other types have one.
    return !(m_nType == knTypeGeometry && m_nSource == knSourceGenerators);
}

bool CForceObject::CountsForBounds() const
{
    // Only geometry forces add to the bounds, so moving a direction or a magnet does not change
    // them.
    return m_nType == knTypeGeometry;
}

bool CForceObject::Supports3DRendering() const
{
    return true;
}

void CForceObject::DrawBoundingBox(int /*nLevel*/, bool /*bSkip*/, const SCameraView& /*view*/)
{
    // A force never shows a box.
}
