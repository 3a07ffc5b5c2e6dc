/*
 * Turns a static table into the cap's property templates and gives the rest of the program access
 * to the node's settings, meshes, render batches and export batches. The table describes the
 * class, while m_aParameters holds one node's values, which are read together with that node's
 * edits. Meshes sit in one geometry struct per level of detail, and drawing, export and part
 * queries reach them through GetLevel. SetLodCount has to create the coarser levels before they
 * can be reached, and it discards the previous ones. Subdivision and wind queries are answered by
 * the skin owner found through the parent, so that cap and branch agree.
 */
#include "nodes/cap/CCapNode.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SSpinePoint.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/NodeToolbarGroups.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{
// Constructed during static initialisation, so the factory is registered under the class name
// without an explicit call from elsewhere.
const SNodeTypeRegistration s_capNodeRegistration("CCapNode", []() -> CNode* { return new CCapNode; });

// The largest finite float, used in the table as a limit for values that are in effect unbounded
// on that side.
constexpr float kfCapBig = 3.4028235e38f;
constexpr int knCapPresetMax = 1;
constexpr int knCapPresetLinearDecay = 5;
constexpr int knCapPresetExpGrowth = 6;
constexpr int knCapPresetRound = 10;
constexpr std::int32_t knCapDiscShaderClass = 4;
constexpr std::int32_t knCapLipShaderClass = 0;

// Bits a table row combines in m_uFlags. They are private to this table; FillCapRecord translates
// them into the template's own flag bits, whose positions differ.
enum : std::uint8_t
{
    kCapInteger = 1u << 0,     // whole numbers in a spline property
    kCapProfileOnly = 1u << 1, // only the profile curve is read
    kCapNode = 1u << 2,        // a change recomputes the node
    kCapGeometry = 1u << 3,    // a change rebuilds the geometry
    kCapVariance = 1u << 4,
    kCapPlain = 1u << 5,       // no curves at all
};

// One line of the table below. Rows are filled by position, so reordering these fields silently
// shifts values between columns of compatible type. m_nRecord ties a row to its slot in the record
// array, because the table's order is not the order of ERecord.
struct SCapTemplateRow
{
    int m_nRecord;
    const char* m_szKey;
    float m_fDefault;
    float m_fVariance;
    float m_fMinimum;
    float m_fMaximum;
    int m_nSeed;           // 0 Geometry, 1 Displacement, 2 LOD, -1 none
    int m_nParentPreset;   // 0: no parent curve
    int m_nProfilePreset;  // 0: no profile curve
    std::uint8_t m_uFlags;
};

using C = CCapNode;

// One row per record in the order generators create the properties.
// clang-format off
const SCapTemplateRow kaCapTemplateRows[] = {
    {C::R_CAP_ANGLE, "Cap:Angle", 0, 0, -kfCapBig, kfCapBig, 0, knCapPresetMax, 0, kCapVariance | kCapGeometry},
    {C::R_CAP_SCALE, "Cap:Scale", 1, 0, 0, 1, 0, knCapPresetMax, 0, kCapVariance | kCapGeometry},
    {C::R_CAP_OFFSET, "Cap:Offset", 0, 0, -kfCapBig, kfCapBig, 0, knCapPresetMax, 0, kCapVariance | kCapGeometry},
    {C::R_CAP_SLOPE, "Cap:Slope", 0.5f, 0, -kfCapBig, kfCapBig, 0, knCapPresetMax, 0, kCapVariance | kCapGeometry},
    {C::R_CAP_SPREAD, "Cap:Spread", 0, 0, -1, 1, 0, knCapPresetMax, knCapPresetExpGrowth, kCapVariance | kCapGeometry},
    {C::R_CAP_LIP_THICKNESS, "Cap:Lip:Thickness", 0, 0, 0, 1, 0, knCapPresetMax, 0, kCapVariance | kCapGeometry},
    {C::R_CAP_LIP_HEIGHT, "Cap:Lip:Height", 0, 0, 0, 3, 0, knCapPresetMax, knCapPresetRound, kCapVariance | kCapGeometry},
    {C::R_CAP_MATERIAL, "Cap:Material", 0, 0, 0, 1, 0, 0, 0, kCapNode | kCapPlain},
    {C::R_CAP_VARIATION_SEED, "Cap:Variation seed", 15000, 15000, 0, 30000, 0, knCapPresetMax, 0, kCapInteger | kCapVariance | kCapNode},
    {C::R_SEGMENTS_RINGS, "Segments:Rings", 1, 0, 0, kfCapBig, -1, knCapPresetMax, 0, kCapInteger | kCapGeometry},
    {C::R_SEGMENTS_RINGS_RESOLUTION, "Segments:Rings resolution", 1, 0, 0, 1, -1, 0, knCapPresetMax, kCapProfileOnly | kCapNode},
    {C::R_SEGMENTS_LIP, "Segments:Lip", 1, 0, 1, kfCapBig, -1, knCapPresetMax, 0, kCapInteger | kCapGeometry},
    {C::R_SEGMENTS_LIP_RESOLUTION, "Segments:Lip resolution", 1, 0, 0, 1, -1, 0, knCapPresetMax, kCapProfileOnly | kCapNode},
    {C::R_DISPLACEMENT_SOURCE, "Displacement:Source", 0, 0, 0, 1, -1, 0, 0, kCapPlain | kCapGeometry},
    {C::R_DISPLACEMENT_AMOUNT, "Displacement:Amount", 0.25f, 0, -kfCapBig, kfCapBig, 1, knCapPresetMax, knCapPresetMax, kCapVariance | kCapGeometry},
    {C::R_DISPLACEMENT_U_OFFSET, "Displacement:U offset", 0, 0, -kfCapBig, kfCapBig, 1, knCapPresetMax, 0, kCapVariance | kCapGeometry},
    {C::R_DISPLACEMENT_V_OFFSET, "Displacement:V offset", 0, 0, -kfCapBig, kfCapBig, 1, knCapPresetMax, 0, kCapVariance | kCapGeometry},
    {C::R_DISPLACEMENT_UV_TILE, "Displacement:UV tile", 1, 0, -kfCapBig, kfCapBig, 1, knCapPresetMax, 0, kCapVariance | kCapGeometry},
    {C::R_DISPLACEMENT_ANGLE, "Displacement:Angle", 0, 0, -kfCapBig, kfCapBig, 1, knCapPresetMax, 0, kCapVariance | kCapGeometry},
    {C::R_DYNAMIC_LOD_WEIGHT, "Dynamic LOD:Weight", 1, 0, 0, kfCapBig, 2, knCapPresetMax, 0, kCapVariance | kCapNode},
    {C::R_DYNAMIC_LOD_RING_SEGMENTS, "Dynamic LOD:Ring segments", 1, 0, 0, 1, -1, 0, knCapPresetLinearDecay, kCapProfileOnly},
    {C::R_DYNAMIC_LOD_LIP_SEGMENTS, "Dynamic LOD:Lip segments", 1, 0, 0, 1, -1, 0, knCapPresetLinearDecay, kCapProfileOnly},
    {C::R_LIGHTMAP_BRANCH_WEIGHT, "Lightmap:Branch weight", 0, 0, 0, kfCapBig, 0, knCapPresetMax, 0, kCapVariance | kCapNode},
    {C::R_LIGHTMAP_CAP_WEIGHT, "Lightmap:Cap weight", 0, 0, 0, kfCapBig, 0, knCapPresetMax, 0, kCapVariance | kCapNode},
};
// clang-format on

static_assert(std::size(kaCapTemplateRows) == CCapNode::RECORD_COUNT, "one row per record");

// Copies one row into its template record: key, typed default, range, seed slot and curve presets
// first, then the flags, then the extras of the three records that need special treatment.
void FillCapRecord(const SCapTemplateRow& row, SPropertyTemplate& record)
{
    record.m_strKey = QString::fromLatin1(row.m_szKey);
    // The material and displacement source rows do not carry kCapInteger, yet their values are
    // list choices, so they are typed as integers here by record.
    const bool bInteger = (row.m_uFlags & kCapInteger) != 0 || row.m_nRecord == C::R_CAP_MATERIAL ||
                          row.m_nRecord == C::R_DISPLACEMENT_SOURCE;
    record.SetTypedDefault(bInteger ? 'I' : 'R', row.m_fDefault, row.m_fVariance);
    record.m_fMinimum = row.m_fMinimum;
    record.m_fMaximum = row.m_fMaximum;
    record.m_nSeedSlot = row.m_nSeed;
    // SetCurvePresets returns the starting flag bits for the curves. Further bits are added to
    // that local value, and the assignment to m_uFlagsA below replaces the whole byte, so a bit
    // left out of uA is lost.
    std::uint8_t uA = record.SetCurvePresets(row.m_nProfilePreset, row.m_nParentPreset);
    if ((row.m_uFlags & kCapVariance) != 0)
        uA |= SPropertyTemplate::kA4VarianceButton;
    // The test is inverted: a row gets its value row unless it is profile-only. "Cap:Angle", with
    // variance and geometry set, therefore ends up with the A4, A5 and A7 bits but not A6.
    if ((row.m_uFlags & kCapProfileOnly) == 0)
        uA |= SPropertyTemplate::kA5ValueRow;
    if ((row.m_uFlags & kCapNode) != 0)
        uA |= SPropertyTemplate::kA6InvalidateNode;
    if ((row.m_uFlags & kCapGeometry) != 0)
        uA |= SPropertyTemplate::kA7InvalidateGeometry;
    record.m_uFlagsA = uA;
    if (row.m_nRecord == C::R_CAP_MATERIAL)
    {
        // Rows of (material, weight, UV patch); the drawn row's UV patch lands in custom value 0.
        record.m_uFlagsB |= SPropertyTemplate::kB0MaterialList | SPropertyTemplate::kB1Multi;
        record.m_uFlagsE |= SPropertyTemplate::kE4UvPatchColumn;
        // Links the material record to the displacement source record by index, so this must stay
        // a record number and not a position in the table.
        record.m_nRedirectIndex = C::R_DISPLACEMENT_SOURCE;
        // Has to match the id that SetCustomValue, GetCustomValue and IsEditExempt treat as the
        // material's UV patch.
        record.m_nCustomId = 0;
    }
    if (row.m_nRecord == C::R_DISPLACEMENT_SOURCE)
        record.m_uFlagsB |= SPropertyTemplate::kB5DisplacementList;
    if (row.m_nRecord == C::R_CAP_VARIATION_SEED)
        record.m_uFlagsE |= SPropertyTemplate::kE1Seed;
}

// The class's preset curves, for nodes read outside a generator.
const ZelBezierSpline* CapPresetCurve(int nRecord)
{
    // Built once, on the first call, and kept until the program ends, so the returned pointers
    // stay valid. The index is not checked: nRecord must lie between 0 and RECORD_COUNT - 1.
    static const std::array<ZelBezierSpline, CCapNode::RECORD_COUNT> s_aCurves = [] {
        std::array<ZelBezierSpline, CCapNode::RECORD_COUNT> aCurves;
        // A row without a profile preset still gets a usable curve. "Cap:Spread" takes its own
        // preset 6, while "Cap:Angle" has 0 in that column and falls back to preset 1.
        for (const SCapTemplateRow& row : kaCapTemplateRows)
            aCurves[std::size_t(row.m_nRecord)].SetPreset(row.m_nProfilePreset != 0 ? row.m_nProfilePreset
                                                                                    : knCapPresetMax);
        return aCurves;
    }();
    return &s_aCurves[std::size_t(nRecord)];
}
} // namespace

// The order is fixed by the table's seed column: 0 picks Geometry, 1 Displacement and 2 LOD.
// Inserting a name in the middle would move properties to another seed.
std::vector<QString> CCapNode::ClassSeedNames()
{
    return {QStringLiteral("Random Seeds:Geometry"), QStringLiteral("Random Seeds:Displacement"),
            QStringLiteral("Random Seeds:LOD")};
}

// Writes each row to the slot of its record number, whatever the order of the table.
void CCapNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    for (const SCapTemplateRow& row : kaCapTemplateRows)
    {
        // A shorter array is filled as far as it reaches; rows whose record lies beyond its end
        // are skipped.
        if (std::size_t(row.m_nRecord) < aRecords.size())
            FillCapRecord(row, aRecords[std::size_t(row.m_nRecord)]);
    }
}

// Gives the record numbers in table order, which is the order of creation. The list begins 1, 2,
// 3, 4, 5, 6, 7, 0, 23: "Cap:Material" is record 0 but stands eighth, and the variation seed is
// the last record but stands ninth.
std::vector<int> CCapNode::ClassPropertyOrder()
{
    std::vector<int> anOrder;
    anOrder.reserve(std::size(kaCapTemplateRows));
    for (const SCapTemplateRow& row : kaCapTemplateRows)
        anOrder.push_back(row.m_nRecord);
    return anOrder;
}

CCapNode::CCapNode()
{
    // A node no generator has filled yet holds the template's defaults.
    UseParameters(m_aParameters);
}

CCapNode::~CCapNode() = default;

int CCapNode::GetSeedInsertIndex() const
{
    return 0;
}

// A null property counts as visible. The seed is recognised by comparing pointers with the
// generator's list, so without that list, or with one too short to hold the record, it stays
// visible.
bool CCapNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties,
                                 bool /*bHandDrawn*/, bool /*bModelFlag*/) const
{
    if (pProperty == nullptr)
        return true;
    if (pProperty->GetName().contains(QStringLiteral("Forces:")))
        return false;
    // The variation seed is drawn per node; its generator row would only mislead.
    return !(pGeneratorProperties != nullptr && std::size_t(R_CAP_VARIATION_SEED) < pGeneratorProperties->size() &&
             (*pGeneratorProperties)[std::size_t(R_CAP_VARIATION_SEED)] == pProperty);
}

// Only id 0 exists; other ids are ignored here and read back as 0.
void CCapNode::SetCustomValue(int nId, std::int32_t nValue)
{
    if (nId == 0)
        m_nMaterialUvArea = nValue;
}

std::int32_t CCapNode::GetCustomValue(int nId) const
{
    return nId == 0 ? m_nMaterialUvArea : 0;
}

// The marker arrives as a float but is stored as an integer, so the fraction is dropped: 1.0 marks
// the value as edited, while 0.5 becomes 0 and leaves it unmarked.
void CCapNode::SetCustomFloat(int nId, float fValue)
{
    if (nId == 0)
        m_nMaterialEdited = std::int32_t(fValue);
}

float CCapNode::GetCustomFloat(int nId) const
{
    return nId == 0 ? float(m_nMaterialEdited) : 0.0f;
}

// Only id 0 with a non-zero marker is not exempt. Ids the cap does not use are exempt in every
// case.
bool CCapNode::IsEditExempt(int nId) const
{
    return nId != 0 || m_nMaterialEdited == 0;
}

QString CCapNode::GetGeometryPartName(int nPart) const
{
    switch (nPart)
    {
    case PART_LIP:
        return QStringLiteral("Branch");
    case PART_DISC:
        return QStringLiteral("Cap");
    default:
        return QStringLiteral("Error");
    }
}

// The pointer refers to a mesh inside the node's own level. For levels 1 and up it dangles after
// the next SetLodCount, so callers should fetch it again instead of keeping it.
SSkinMesh* CCapNode::GetGeometryPartBuffer(int nPart, int nLod)
{
    SCapNodeGeometry* pLevel = GetLevel(nLod);
    if (pLevel == nullptr)
        return nullptr;
    if (nPart == PART_LIP)
        return &pLevel->m_sLip;
    if (nPart == PART_DISC)
        return &pLevel->m_sDisc;
    return nullptr;
}

float CCapNode::GetLength() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetLength() : 0.0f;
}

float CCapNode::GetRadius() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetRadius() : 0.0f;
}

float CCapNode::GetEndArea() const
{
    SEndGeometry end;
    // The order of the tests matters: the sample pointer may be read only after GetEndGeometry has
    // succeeded, and back() needs a list that is not empty.
    if (!GetEndGeometry(0, end) || end.m_pSamples == nullptr || end.m_pSamples->empty())
        return 0.0f;
    const float r = end.m_pSamples->back().m_fRadius;
    return std::numbers::pi_v<float> * r * r;
}

int CCapNode::LodKind() const
{
    return 1;
}

// Appends to the list without clearing it, disc before lip, and adds both even if they hold no
// indices. A level that does not exist adds nothing.
void CCapNode::CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts)
{
    if (SCapNodeGeometry* pLevel = GetLevel(nLod))
    {
        apParts.push_back(&pLevel->m_sDisc);
        apParts.push_back(&pLevel->m_sLip);
    }
}

// Unlike CollectLodParts, leaves out nodes that are removed or deleted.
void CCapNode::CollectRenderParts(std::vector<SSkinMesh*>& apParts)
{
    if (TestState(NS_REMOVED) || TestState(NS_DELETED))
        return;
    CollectLodParts(0, apParts);
}

bool CCapNode::GetAttachmentFrame(float /*fPosition*/, float /*fAngle*/, int /*nAnchorIndex*/,
                                  SVector3& /*vecPosition*/, SMatrix3x3& /*matFrame*/, SMatrix3x3& /*matParentFrame*/,
                                  float& /*fAttachValue*/, float& /*fAttachRadius*/, void* /*pDetails*/,
                                  std::uint32_t /*uiSeedId*/, CGenerator* /*pGenerator*/, bool /*bFlag*/)
{
    return false;
}

// The cap takes part in subdivision exactly when its skin owner does. The comparison with this
// guards against endless recursion should the owner found be the cap itself; the other forwarded
// queries test it for the same reason.
bool CCapNode::IsSubdivisionParticipant() const
{
    const CNode* pOwner = GetCapSkinOwner();
    return pOwner != nullptr && pOwner != this && pOwner->IsSubdivisionParticipant();
}

bool CCapNode::HasFailedAttachment() const
{
    const CNode* pOwner = GetCapSkinOwner();
    return pOwner != nullptr && pOwner != this && pOwner->HasFailedAttachment();
}

// Never null, even when the cap has no faces. The address is that of a member, so it holds for the
// node's lifetime while the contents may change.
const std::vector<SCageFace>* CCapNode::GetCageRecords() const
{
    return &m_vecCageRecords;
}

// Only the full-detail meshes are offered, and any channel other than the two parts gives null.
SSkinMesh* CCapNode::GetSubdivisionSkin(int nChannel)
{
    if (nChannel == PART_LIP)
        return &m_sLod0.m_sLip;
    return nChannel == PART_DISC ? &m_sLod0.m_sDisc : nullptr;
}

// The qualified call in the fallback runs the base version directly; an unqualified one would
// dispatch back to this override.
void CCapNode::GetSubdivisionAttributes(SVertexAttributes& attributes) const
{
    const CNode* pOwner = GetCapSkinOwner();
    if (pOwner != nullptr && pOwner != this)
        pOwner->GetSubdivisionAttributes(attributes);
    else
        CNode::GetSubdivisionAttributes(attributes);
}

int CCapNode::GetWindWeightCount() const
{
    const CNode* pOwner = GetCapSkinOwner();
    return pOwner != nullptr && pOwner != this ? pOwner->GetWindWeightCount() : CNode::GetWindWeightCount();
}

// The tests run before anything is added, and the submitted state is set only at the end. A node
// skipped because it is hidden, culled or in another bucket thus stays unsubmitted and can be
// taken by a later call.
void CCapNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    // The state belongs to the node and not to one row, so once a level has gone in, another level
    // is accepted only after the state is cleared or with bForce.
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    if (IsHidden() || TestState(NS_REMOVED) || TestState(NS_DELETED) || TestState(NS_CULLED))
        return;
    if (m_pGenerator == nullptr || m_pGenerator->IsHidden())
        return;
    // Each node falls into one bucket: with m_nRandomBucket 7 and four buckets it is submitted in
    // bucket 3. The lower limit of 1 avoids a division by zero and puts all nodes in bucket 0 when
    // the count is 0.
    if (nBucket != m_nRandomBucket % std::max(nBucketCount, 1))
        return;
    SCapNodeGeometry* pLevel = GetLevel(nRow);
    if (pLevel == nullptr || pLevel->m_bRemoved)
        return;
    // One box, the node's, serves the disc and the lip or its tiles alike. It is set on each mesh
    // before that mesh is added.
    SBox box;
    GetBoundingBox(box);
    pLevel->m_sDisc.SetBounds(box);
    m_pGenerator->AddRenderBatch(knCapDiscShaderClass, nKey, -1, nRow, nBucket, std::uint32_t(m_nCapMaterial),
                                 &pLevel->m_sDisc, 0, 0, 0);
    // Either the tiles or the whole lip is added, since together they would draw the same surface
    // twice.
    if (pLevel->HasLipTiles())
    {
        for (const std::unique_ptr<SSkinMesh>& pTile : *pLevel->m_pLipTiles)
        {
            pTile->SetBounds(box);
            m_pGenerator->AddRenderBatch(knCapLipShaderClass, nKey, -1, nRow, nBucket, std::uint32_t(m_nLipMaterial),
                                         pTile.get(), 0, 0, 0);
        }
    }
    else if (pLevel->m_sLip.m_uiNumIndices > 0)
    {
        pLevel->m_sLip.SetBounds(box);
        m_pGenerator->AddRenderBatch(knCapLipShaderClass, nKey, -1, nRow, nBucket, std::uint32_t(m_nLipMaterial),
                                     &pLevel->m_sLip, 0, 0, 0);
    }
    SetState(NS_BATCHES_SUBMITTED, true);
}

// Exports the level the sink's options name as current, so the sink is asked once per level. The
// lip goes first with the branch's material, then the disc with its own.
void CCapNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    if (!IsActiveInHierarchy(false))
        return;
    const SExportOptions& options = geometry.GetExportOptions();
    const int nLevel = options.m_nCurrentLod;
    SCapNodeGeometry* pLevel = GetLevel(nLevel);
    if (pLevel == nullptr || pLevel->m_bRemoved)
        return;
    CGenerator* pGenerator = GetGenerator();
    // One local object is refilled between the AddBatch calls and is gone on return, so a sink
    // cannot rely on its address after the call.
    SGeometryBatch batch;
    batch.m_nLod = nLevel;
    batch.m_pNode = this;
    batch.m_pGenerator = pGenerator;

    batch.m_eGeometryType = SGeometryBatch::Branches;
    batch.m_nMaterialId = m_nLipMaterial;
    batch.m_fLightmapScale = GetFloatSetting(R_LIGHTMAP_BRANCH_WEIGHT);
    // Points into this node's parameter array, so it is valid only as long as the node lives.
    batch.m_pLightmapParameter = &m_aParameters[std::size_t(R_LIGHTMAP_BRANCH_WEIGHT)];
    batch.m_pLightmapCurve = pGenerator != nullptr ? pGenerator->GetPropertyCurve(R_LIGHTMAP_BRANCH_WEIGHT) : nullptr;
    // A lip cut into UV tiles is exported as its tiles, never as a whole.
    if (pLevel->HasLipTiles())
    {
        for (const std::unique_ptr<SSkinMesh>& pTile : *pLevel->m_pLipTiles)
        {
            if (pTile && pTile->m_uiNumIndices > 0)
            {
                batch.m_pMesh = pTile.get();
                geometry.AddBatch(batch);
            }
        }
    }
    else if (pLevel->m_sLip.m_uiNumIndices > 0)
    {
        batch.m_pMesh = &pLevel->m_sLip;
        geometry.AddBatch(batch);
    }

    // Level, node and generator carry over from the lip. The type, material, mesh and three
    // lightmap fields must all be replaced, or the disc would be exported with the branch's
    // settings.
    if (pLevel->m_sDisc.m_uiNumIndices > 0)
    {
        batch.m_eGeometryType = SGeometryBatch::Caps;
        batch.m_nMaterialId = m_nCapMaterial;
        batch.m_fLightmapScale = GetFloatSetting(R_LIGHTMAP_CAP_WEIGHT);
        batch.m_pLightmapParameter = &m_aParameters[std::size_t(R_LIGHTMAP_CAP_WEIGHT)];
        batch.m_pLightmapCurve = pGenerator != nullptr ? pGenerator->GetPropertyCurve(R_LIGHTMAP_CAP_WEIGHT) : nullptr;
        batch.m_pMesh = &pLevel->m_sDisc;
        geometry.AddBatch(batch);
    }
}

// Sets both lightmap weights of a generator back to zero with a preset parent curve. It changes
// the generator's properties and leaves this node's own parameters and edits alone.
void CCapNode::ResetLightmapWeights(PropertyList& aGeneratorProperties)
{
    for (const int nRecord : {int(R_LIGHTMAP_BRANCH_WEIGHT), int(R_LIGHTMAP_CAP_WEIGHT)})
    {
        // Short lists, empty slots and properties of another kind are passed over. The last test
        // is also what makes the static_cast below valid.
        if (std::size_t(nRecord) >= aGeneratorProperties.size() || aGeneratorProperties[std::size_t(nRecord)] == nullptr ||
            !aGeneratorProperties[std::size_t(nRecord)]->IsSplineProperty())
            continue;
        auto* pSpline = static_cast<CSplineProperty*>(aGeneratorProperties[std::size_t(nRecord)]);
        if (pSpline->GetBaseValue() != 0.0f)
            pSpline->SetValue(0.0f);
        // Must come before the parent curves are read, as it may create the first one. The list is
        // still tested because front() on an empty vector is undefined.
        pSpline->EnsureParentCurve();
        if (!pSpline->GetParentCurves().empty())
            pSpline->GetParentCurves().front().SetPreset(knCapPresetMax);
    }
}

// Level 0 is a member and the coarser levels are in the vector, shifted by one: with two entries,
// level 2 is entry 1 and level 3 gives null. Negative levels give null too, so callers can pass an
// unchecked level but must test the result.
SCapNodeGeometry* CCapNode::GetLevel(int nLevel)
{
    if (nLevel == 0)
        return &m_sLod0;
    if (nLevel < 1 || std::size_t(nLevel - 1) >= m_vecLods.size())
        return nullptr;
    return m_vecLods[std::size_t(nLevel - 1)].get();
}

// Shares the lookup of the other overload. Casting const away is harmless because that lookup
// changes nothing.
const SCapNodeGeometry* CCapNode::GetLevel(int nLevel) const
{
    return const_cast<CCapNode*>(this)->GetLevel(nLevel);
}

// Passing the node's edits lets an edited value take part in the result; reading the parameter
// alone would bypass them. The record number is not checked.
float CCapNode::GetFloatSetting(int nRecord) const
{
    return m_aParameters[std::size_t(nRecord)].GetFloat(m_vecEdits);
}

std::int32_t CCapNode::GetIntSetting(int nRecord) const
{
    return m_aParameters[std::size_t(nRecord)].GetInt(m_vecEdits);
}

// Positions outside the curve are clamped to its ends, so 1.2 is evaluated as 1.
float CCapNode::EvaluateCapCurve(int nRecord, float fX) const
{
    fX = std::clamp(fX, 0.0f, 1.0f);
    const ZelBezierSpline* pCurve =
        m_pGenerator != nullptr ? const_cast<CGenerator*>(m_pGenerator)->GetPropertyCurve(nRecord) : nullptr;
    // Covers a missing generator as well as a generator that has no curve for this record, so the
    // evaluation below has a curve in both cases.
    if (pCurve == nullptr)
        pCurve = CapPresetCurve(nRecord);
    // The node's edit curve is handed over beside the base curve; without an edit, null is passed
    // in its place.
    const SNodeEdit* pEdit = m_aParameters[std::size_t(nRecord)].FindEdit(m_vecEdits);
    return pCurve->Evaluate(fX, pEdit != nullptr ? pEdit->m_pCurve.get() : nullptr);
}

// Looks the owner up through the parent on each call and keeps no pointer, so a changed parent
// takes effect at once. Null without a parent.
CNode* CCapNode::GetCapSkinOwner() const
{
    CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetSkinOwner() : nullptr;
}

void CCapNode::FreeLevels()
{
    m_vecLods.clear();
}

// nCount includes level 0: 3 creates two coarser levels, while 1, 0 or a negative count leaves
// none. The new levels start out empty and need BuildLodGeometry before they hold a cap.
void CCapNode::SetLodCount(int nCount)
{
    FreeLevels();
    for (int i = 1; i < nCount; ++i)
        m_vecLods.push_back(std::make_unique<SCapNodeGeometry>());
    // Level 0 is not recreated and keeps its meshes; only its removed mark is reset, so that
    // drawing and export accept it again.
    m_sLod0.m_bRemoved = false;
}

// The filters are pieces of the keys in the property table, so renaming a prefix such as
// "Segments:" there needs the same change here.
void CCapNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                  const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    BuildNodeToolbarGroups(aGroups, NodeToolbarShowsGeneration(false),
                           {
                               {"Geometry", "Forces:|Cap:|Displacement:"},
                               {"Displacement", "Displacement:"},
                               {"Material", ":Material|Lightmap|Variation"},
                               {"Segments", "Segments:"},
                               {"LOD", "Dynamic LOD:"},
                           });
}
