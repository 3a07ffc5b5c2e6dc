/*
 * Moves branch settings between property containers and turns a node's own settings into the
 * values its skin is textured with. GetUvMappingSettings works in layers, later steps overriding
 * earlier ones, and an extension ends by consulting its parent, whose skin must already exist if
 * the texture is to continue from it. The growth wizard writes to a generator's property list
 * instead, indexed by record number, through helpers that tolerate absent entries. Asset copying
 * finds its properties by path strings, and a path that is not found skips the part that depends
 * on it.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/CSplineProperty.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"
#include "nodes/branch/SUvMappingSettings.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
// Copies the rows of a material list when the source uses the geometry and the destination has
// none of its own yet.
void CopyBranchMaterialRows(ZelPropertyContainer* pFrom, ZelPropertyContainer* pTo, const QString& strSwitch,
                            const QString& strList)
{
    // A missing switch counts the same as one that is not 1: nothing is copied.
    ZelProperty* pSwitch = pFrom->FindProperty(strSwitch);
    if (pSwitch == nullptr || pSwitch->GetInt() != 1)
        return;
    auto* pSource = dynamic_cast<ZelMultiProperty*>(pFrom->FindProperty(strList));
    auto* pDestination = dynamic_cast<ZelMultiProperty*>(pTo->FindProperty(strList));
    // A destination that already has rows is left whole, never merged, so running the copy a
    // second time adds no duplicates.
    if (pSource == nullptr || pDestination == nullptr || pDestination->GetRowCount() != 0)
        return;
    for (int nRow = 0; nRow < pSource->GetRowCount(); ++nRow)
    {
        pDestination->AddRow();
        // AddRow is taken to append, so the new row's index comes from the count after the call.
        const int nNew = pDestination->GetRowCount() - 1;
        ZelProperty* pMaterialFrom = pSource->GetChild(nRow, 0);
        ZelProperty* pMaterialTo = pDestination->GetChild(nNew, 0);
        if (pMaterialFrom != nullptr && pMaterialTo != nullptr)
            pMaterialTo->SetInt(pMaterialFrom->GetInt());
        ZelProperty* pWeightFrom = pSource->GetChild(nRow, 1);
        ZelProperty* pWeightTo = pDestination->GetChild(nNew, 1);
        // Column 1 may hold a spline or a plain number. Between two splines just the base value is
        // passed on; variance and curves are not copied. Any other pairing goes through GetReal
        // and SetReal.
        auto* pSplineFrom = dynamic_cast<CSplineProperty*>(pWeightFrom);
        auto* pSplineTo = dynamic_cast<CSplineProperty*>(pWeightTo);
        if (pSplineFrom != nullptr && pSplineTo != nullptr)
            pSplineTo->SetValue(pSplineFrom->GetBaseValue());
        else if (pWeightFrom != nullptr && pWeightTo != nullptr)
            pWeightTo->SetReal(pWeightFrom->GetReal());
    }
}

// Folds three failures into one null: an index outside the list, an empty entry and a property of
// another type. The setters below accept that null, so a caller can hand the result straight on.
CSplineProperty* BranchSpline(CNode::PropertyList& aProperties, int nRecord)
{
    if (nRecord < 0 || std::size_t(nRecord) >= aProperties.size())
        return nullptr;
    return dynamic_cast<CSplineProperty*>(aProperties[std::size_t(nRecord)]);
}

// Writes a value only when it differs, so that unchanged properties stay unchanged.
void SetBranchSplineValue(CSplineProperty* pProperty, float fValue)
{
    // The comparison is exact, without a tolerance. ValueChanged follows the store, so anything
    // reacting to it finds the new value in place.
    if (pProperty != nullptr && pProperty->GetBaseValue() != fValue)
    {
        pProperty->SetValue(fValue);
        pProperty->ValueChanged();
    }
}

void SetBranchSplineVariance(CSplineProperty* pProperty, float fVariance)
{
    if (pProperty != nullptr && pProperty->GetVariance() != fVariance)
    {
        pProperty->SetVariance(fVariance);
        pProperty->ValueChanged();
    }
}

// Unlike the two setters above, this one has no test for an unchanged state: the preset is applied
// and ValueChanged is called on each use.
void SetBranchProfilePreset(CSplineProperty* pProperty, int nPreset)
{
    if (pProperty == nullptr)
        return;
    // GetProfileCurve is dereferenced on the next line, so the curve has to be ensured first.
    pProperty->EnsureProfileCurve();
    pProperty->GetProfileCurve()->SetPreset(nPreset);
    pProperty->ValueChanged();
}
} // namespace

// Carries the material rows across first and the texture coordinates only on request. Materials
// are therefore copied even when the texture style turns out to be missing on one side.
void CBranchNode::CopyAssetSettings(ZelPropertyContainer* pFrom, ZelPropertyContainer* pTo,
                                    bool bWithTextureCoordinates) const
{
    if (pFrom == nullptr || pTo == nullptr)
        return;
    CopyBranchMaterialRows(pFrom, pTo, QStringLiteral("Geometry Types:Branch"), QStringLiteral("Materials:Branch"));
    CopyBranchMaterialRows(pFrom, pTo, QStringLiteral("Geometry Types:Cap"), QStringLiteral("Materials:Cap"));
    if (!bWithTextureCoordinates)
        return;

    ZelProperty* pSourceStyle = pFrom->FindProperty(QStringLiteral("Texture Coordinates:Base:Style"));
    ZelProperty* pDestinationStyle = pTo->FindProperty(QStringLiteral("Texture Coordinates:Base:Style"));
    // Without a style on both sides the whole texture part stops here, the detail settings
    // included.
    if (pSourceStyle == nullptr || pDestinationStyle == nullptr)
        return;
    const QString strUTile = QStringLiteral("Texture Coordinates:Base:U tile");
    const QString strVTile = QStringLiteral("Texture Coordinates:Base:V tile");
    const std::int32_t nStyle = pSourceStyle->GetInt();
    // The source style decides which base tiles travel: 0 takes U and V, 1 takes U alone, 2 takes
    // V alone. With style 2 the destination keeps its own U tile and its style becomes 2. A style
    // outside 0 to 2 copies neither tile and leaves the destination's style as it is.
    if (nStyle == 0 || nStyle == 1)
        CopyGeometrySettings(pFrom, pTo, strUTile);
    if (nStyle == 0 || nStyle == 2)
        CopyGeometrySettings(pFrom, pTo, strVTile);
    if (nStyle >= 0 && nStyle <= 2)
        pDestinationStyle->SetInt(nStyle);

    // The detail layer is copied whatever the value of the base style, and its own style travels
    // as an ordinary key.
    for (const char* szKey :
         {"Texture Coordinates:Detail:Style", "Texture Coordinates:Detail:U tile", "Texture Coordinates:Detail:V tile",
          "Texture Coordinates:Detail:Twist", "Texture Coordinates:Detail:Random twist direction",
          "Texture Coordinates:Detail:Clamp:Style", "Texture Coordinates:Detail:Clamp:Left",
          "Texture Coordinates:Detail:Clamp:Right", "Texture Coordinates:Detail:Clamp:Bottom",
          "Texture Coordinates:Detail:Clamp:Top"})
        CopyGeometrySettings(pFrom, pTo, QString::fromLatin1(szKey));
}

// The order of the blocks is part of the result. The tile count is worked out first, the mapping
// style may then reset it to 1, and an extension may finally replace it with what the parent's
// ring shows.
void CBranchNode::GetUvMappingSettings(SUvMappingSettings& settings) const
{
    const float fSizeScalar = GetSizeScalar();
    // A size scalar of zero gives an inverse of zero, so the whole-tile count below falls back to
    // its absolute part instead of dividing by zero.
    const float fInverseSize = fSizeScalar != 0.0f ? 1.0f / fSizeScalar : 0.0f;

    settings.m_nExtensionChoice = GetIntSetting(R_UV_MAPPING_V_OVERRIDE_V_COORDS_FOR_EXTENSIONS);
    settings.m_nUAbsolute = GetIntSetting(R_UV_MAPPING_U_ABSOLUTE);
    settings.m_fUTiles = GetFloatSetting(R_UV_MAPPING_U_RELATIVE);
    settings.m_fUOffset = GetFloatSetting(R_UV_MAPPING_U_OFFSET);
    settings.m_fUTwist = GetFloatSetting(R_UV_MAPPING_U_TWIST_AMOUNT);
    // Siblings alternate the twist so that neighbours do not look alike.
    if (GetBoolSetting(R_UV_MAPPING_U_TWIST_RANDOM_FLIP) && GetSeedId() % 2 == 0)
        settings.m_fUTwist = -settings.m_fUTwist;

    settings.m_bFilled = true;
    settings.m_fBaseRadius = m_fRadius;

    // Style 0 sets the absolute flag and style 1 the aspect flag; any other value leaves both off
    // at this point.
    const std::int32_t nVStyle = GetIntSetting(R_UV_MAPPING_V_STYLE);
    settings.m_bVAbsolute = nVStyle == 0;
    settings.m_fVScale = GetFloatSetting(R_UV_MAPPING_V_SCALE);
    settings.m_fVOffset = -GetFloatSetting(R_UV_MAPPING_V_OFFSET);
    settings.m_bVKeepsAspect = nVStyle == 1;

    if (GetBoolSetting(R_UV_MAPPING_U_FRACTIONAL_ENABLE))
    {
        // The factor stays 1 unless the automatic mode finds a branch parent with a usable first
        // ring. It then combines the radius ratio with the parent's span: radius 1 on a parent of
        // radius 2 whose ring spans 3 in U gives 1 / 2 * 3 = 1.5, so a fractional value of 1
        // becomes 1.5 tiles.
        float fFactor = 1.0f;
        const auto* pParent = dynamic_cast<const CBranchNode*>(GetParentNode());
        if (GetBoolSetting(R_UV_MAPPING_U_FRACTIONAL_AUTO) && pParent != nullptr)
        {
            float fParentRadius = 0.0f;
            float fSpan = 0.0f;
            if (pParent->GetFirstRingUSpan(fParentRadius, fSpan) && fParentRadius > 0.0f)
                fFactor = settings.m_fBaseRadius / fParentRadius * fSpan;
        }
        settings.m_fUTiles = GetFloatSetting(R_UV_MAPPING_U_FRACTIONAL_VALUE) * fFactor;
        // This path keeps fractions: the count is neither rounded nor raised to 1.
        settings.m_fUTileCount = settings.m_fUTiles;
    }
    else
    {
        // Whole tiles, growing with the square root of the relative radius; adding 0.5 before the
        // floor rounds to nearest. Radius 4, size scalar 1, 1.5 relative tiles and 1 absolute give
        // 2 * 1.5 + 1 + 0.5 = 4.5, which floors to 4. The max below keeps one tile on a thin
        // branch.
        const float fCount = std::floor(std::sqrt(settings.m_fBaseRadius * fInverseSize) * settings.m_fUTiles +
                                        float(settings.m_nUAbsolute) + 0.5f);
        settings.m_fUTileCount = std::max(1.0f, fCount);
    }

    settings.m_bVAnchoredAtStart = GetIntSetting(R_UV_MAPPING_V_ANCHOR) == 0;
    if (!settings.m_bVAnchoredAtStart)
        settings.m_fVScale = -settings.m_fVScale;

    const std::int32_t nStyle = GetIntSetting(R_UV_MAPPING_STYLE);
    // Styles 1 and 2 both pin U to a single tile without twist or offset, discarding the counts
    // computed above, fractional ones included. Style 2 pins V scale and offset as well, and the
    // length-match setting can then switch the aspect flag on but never off.
    if (nStyle == 1 || nStyle == 2)
    {
        settings.m_fUTiles = 1.0f;
        settings.m_fUTwist = 0.0f;
        settings.m_fUOffset = 0.0f;
        settings.m_fUTileCount = 1.0f;
        if (nStyle == 2)
        {
            settings.m_fVScale = 1.0f;
            settings.m_fVOffset = 0.0f;
            if (GetBoolSetting(R_SPINE_LENGTH_MATCH_ONE_V_TILE))
                settings.m_bVKeepsAspect = true;
        }
    }
    if (GetIntSetting(R_UV_MAPPING_TILING_STYLE) != 0 && GetBoolSetting(R_UV_MAPPING_TILING_OPTIMIZE_SEGMENTS))
    {
        settings.m_fUOffset = 0.0f;
        settings.m_fUTwist = 0.0f;
    }

    // An extension continues the texture of the parent's last ring.
    const auto* pParent = dynamic_cast<const CBranchNode*>(GetParentNode());
    // From here on the parent's geometry counts. A node that is no extension, or whose parent is
    // not a branch, keeps the settings as they stand.
    if (!TestState(NS_EXTENSION) || pParent == nullptr)
        return;
    const std::vector<SSpinePoint>* pSpine = nullptr;
    const SSkinMesh* pSkin = nullptr;
    const SSkinMesh* pWeldSkin = nullptr;
    bool bFullPart = false;
    bool bSplit = false;
    pParent->GetSegment(m_nSplitSlot, 0, pSpine, pSkin, pWeldSkin, bFullPart, bSplit, false);
    float fUFirst = 0.0f;
    float fULast = 0.0f;
    float fVLast = 0.0f;
    const bool bParentHasSkin = pSkin != nullptr && pSkin->m_uiNumVertices > 0 && pSpine != nullptr && !pSpine->empty();
    if (bParentHasSkin)
    {
        const SSpinePoint& last = pSpine->back();
        const std::int64_t nFirst = last.m_nFirstVertex;
        // A ring's vertices lie in one run, so a ring of 9 starting at vertex 40 ends at 48. The
        // max treats an empty ring as one vertex, and a run reaching outside the skin leaves the
        // three coordinates at 0.
        const std::int64_t nEnd = nFirst + std::max(last.m_nVertexCount, 1) - 1;
        if (nFirst >= 0 && nEnd < std::int64_t(pSkin->m_uiNumVertices))
        {
            fUFirst = pSkin->m_pVertices[nFirst].m_afTexCoords[0];
            fULast = pSkin->m_pVertices[nEnd].m_afTexCoords[0];
            fVLast = pSkin->m_pVertices[nEnd].m_afTexCoords[1];
        }
    }
    switch (settings.m_nExtensionChoice)
    {
    case 0:
    {
        // The parent's call overwrites the fields set so far, the extension choice among them, so
        // the own choice is saved and put back. A parent that is itself an extension with choice 0
        // asks its own parent in turn.
        const std::int32_t nOwnChoice = settings.m_nExtensionChoice;
        pParent->GetUvMappingSettings(settings);
        settings.m_nExtensionChoice = nOwnChoice;
        settings.m_fUTileCount = bParentHasSkin ? fULast - fUFirst : 1.0f;
        settings.m_fUOffset = bParentHasSkin ? fUFirst : 0.0f;
        // An absolute V scale is tied to the parent's length and is converted to this node's:
        // scale 1 on a parent of length 4 becomes 0.5 for an extension of length 2.
        if (settings.m_bVAbsolute && pParent->m_fLength > 0.0f)
            settings.m_fVScale = m_fLength * (settings.m_fVScale / pParent->m_fLength);
        break;
    }
    case 1:
    case 2:
        // Both choices keep the node's own settings but shift U to where the parent's ring begins.
        // Choice 1 also carries on from the ring's last V, while choice 2 leaves the V offset
        // alone.
        if (bParentHasSkin)
        {
            settings.m_fUOffset += fUFirst;
            if (settings.m_nExtensionChoice == 1)
                settings.m_fVOffset += fVLast;
            // The parent's span is rounded to a whole count, 2.7 becoming 3. Storing it as
            // absolute tiles with a relative part of 0 takes the extension's own radius out of the
            // count.
            const std::int32_t nTiles = std::int32_t(fULast - fUFirst + 0.5f);
            settings.m_fUTiles = 0.0f;
            settings.m_nUAbsolute = nTiles;
            settings.m_fUTileCount = float(nTiles);
        }
        break;
    default:
        break;
    }
}

// False means there is no spine yet, and the outputs are untouched. True can still come with a
// span of 0, as when the ring's vertices lie outside the skin, so a caller has to cope with that
// value.
bool CBranchNode::GetFirstRingUSpan(float& fRadius, float& fSpan) const
{
    if (m_sLod0.m_vSpinePoints.empty())
        return false;
    fRadius = m_fRadius;
    fSpan = 0.0f;
    const SSpinePoint& first = m_sLod0.m_vSpinePoints.front();
    const SSkinMesh& skin = m_sLod0.m_sMainSkin;
    const std::int64_t nFirst = first.m_nFirstVertex;
    const std::int64_t nLast = nFirst + first.m_nVertexCount - 1;
    if (nFirst >= 0 && nLast >= nFirst && nLast < std::int64_t(skin.m_uiNumVertices))
        fSpan = skin.m_pVertices[nLast].m_afTexCoords[0] - skin.m_pVertices[nFirst].m_afTexCoords[0];
    return true;
}

void CBranchNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                     const std::vector<ZelProperty*>* pGeneratorProperties)
{
    auto Switch = [&](int nRecord) {
        if (pGeneratorProperties != nullptr)
        {
            // A record past the end of the list or an empty entry reads as switched off.
            const ZelProperty* pProperty =
                std::size_t(nRecord) < pGeneratorProperties->size() ? (*pGeneratorProperties)[std::size_t(nRecord)] : nullptr;
            return pProperty != nullptr && const_cast<ZelProperty*>(pProperty)->GetBool();
        }
        return GetBoolSetting(nRecord);
    };
    // This return comes before the clear, so for a decorator the caller's groups stay just as they
    // were passed in.
    if (Switch(R_DECORATOR_ENABLED))
        return;
    aGroups.clear();
    auto Add = [&aGroups](const char* szLabel, const char* szFilter, const char* szHelp) {
        aGroups.push_back({QString::fromLatin1(szLabel), QString::fromLatin1(szFilter), QString(),
                           QString::fromLatin1(szHelp)});
    };
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || pApp->GetManipulatorMode() < 1)
        Add("Gen", "Generation:", "Sets how many nodes are made and where they start on their parent");
    Add("Spine", "Spine:", "Control the shape of the \"center line\" of the branch");
    Add("Forces", "Forces:|Crawling:", "Use forces to influence the \"center line\" of the branch");
    Add("Shape", "Shape Control:", "Change how descendants are computed to achieve structured looks");
    Add("Skin", "Skin:", "Places geometry around the \"center line\".");
    Add("UV", "UV Mapping|Lightmap", "Set how UV coordinates are computed for texture mapping and light mapping");
    Add("Displacement", "Displacement", "Use noise, maps, or both to rough up the shape of the skin");
    Add("Material", "Materials:|Season:|Vertex Color:|Lightmap", "Apply materials and influence season transitions");
    Add("Animation", "Wind:|Growth:", "Control wind and growth animations");
    Add("Segments", "Segments:", "Control the polygon count");
    Add("LOD", "Dynamic LOD:", "Influence how LOD transitions are computed");
    Add("Physics", "Physics:", "Skeleton setup for exported models");
    Add("Hand Drawn", "Hand Drawn:", "Hand drawn branch properties");
    if (Switch(R_SPINE_DROOP_ENABLED))
        Add("Droop", "Droop:", "Droop properties");
}

// Writes growth defaults in one of two styles. nLevel affects just the speed profile and, in the
// second style, the start timing. The loop over the nine splines has to run first, because it
// creates the parent curve that the start timing changes later.
void CBranchNode::ApplyGrowthWizard(PropertyList& aGeneratorProperties, bool bFirstStyle, int nLevel)
{
    constexpr int knPresetMax = 1;
    constexpr int knPresetExpDecay = 7;
    constexpr int knPresetDroop = 9;
    for (int nRecord : {R_GROWTH_SPEED_SCALE, R_GROWTH_RADIUS, R_GROWTH_SMOOTHING, R_GROWTH_TIMING_START,
                        R_GROWTH_TIMING_OFFSET, R_GROWTH_NOISE_WOBBLE_AMOUNT, R_GROWTH_NOISE_WOBBLE_FREQUENCY,
                        R_GROWTH_NOISE_SPEED_AMOUNT, R_GROWTH_NOISE_SPEED_FREQUENCY})
    {
        CSplineProperty* pProperty = BranchSpline(aGeneratorProperties, nRecord);
        if (pProperty == nullptr)
            continue;
        // Old parent curves are dropped, so front() below is the curve just ensured and not one
        // shaped earlier.
        pProperty->GetParentCurves().clear();
        pProperty->EnsureParentCurve();
        pProperty->GetParentCurves().front().SetPreset(knPresetMax);
        pProperty->ValueChanged();
    }

    CSplineProperty* pSpeed = BranchSpline(aGeneratorProperties, R_GROWTH_SPEED_SCALE);
    SetBranchSplineValue(pSpeed, 1.0f);
    SetBranchSplineVariance(pSpeed, 0.1f);
    SetBranchProfilePreset(pSpeed, nLevel == 1 ? 12 : 4);

    if (CSplineProperty* pRadius = BranchSpline(aGeneratorProperties, R_GROWTH_RADIUS))
    {
        // Only the profile is replaced; the radius value and variance are not written. The reset
        // comes before the new points so that no old ones remain among them.
        pRadius->EnsureProfileCurve();
        ZelBezierSpline& curve = *pRadius->GetProfileCurve();
        curve.Reset();
        curve.AddControlPoint({0.0f, 0.0f}, {0.05f, 1.0f}, 1.0f);
        curve.AddControlPoint({1.0f, 1.0f}, {1.0f, 0.0f}, 0.5f);
        pRadius->ValueChanged();
    }

    SetBranchSplineValue(BranchSpline(aGeneratorProperties, R_GROWTH_SMOOTHING), bFirstStyle ? 0.0f : 0.75f);
    if (std::size_t(R_GROWTH_TIMING_STYLE) < aGeneratorProperties.size())
    {
        // This record is handled as an integer, so it bypasses BranchSpline and needs its own size
        // and null tests.
        if (ZelProperty* pStyle = aGeneratorProperties[R_GROWTH_TIMING_STYLE])
        {
            const std::int32_t nStyle = bFirstStyle ? 0 : 1;
            if (pStyle->GetInt() != nStyle)
                pStyle->SetInt(nStyle);
        }
    }

    CSplineProperty* pStart = BranchSpline(aGeneratorProperties, R_GROWTH_TIMING_START);
    if (bFirstStyle)
    {
        SetBranchSplineValue(pStart, 1.0f);
        SetBranchSplineVariance(pStart, 0.0f);
    }
    else
    {
        // The value falls as the level rises and is held between 0.2 and 0.8: level 1 gives 1.6 /
        // 2 = 0.8, level 3 gives 0.4, and from level 7 on it stays at 0.2.
        SetBranchSplineValue(pStart, std::min(std::max(1.6f / float(nLevel + 1), 0.2f), 0.8f));
        SetBranchSplineVariance(pStart, 0.1f);
        if (pStart != nullptr)
        {
            // front() relies on the parent curve ensured by the first loop, and this preset
            // replaces the one set there.
            pStart->GetParentCurves().front().SetPreset(knPresetDroop);
            pStart->ValueChanged();
        }
    }

    CSplineProperty* pOffset = BranchSpline(aGeneratorProperties, R_GROWTH_TIMING_OFFSET);
    SetBranchSplineValue(pOffset, bFirstStyle ? 15.0f : 10.0f);
    SetBranchSplineVariance(pOffset, bFirstStyle ? 15.0f : 10.0f);

    CSplineProperty* pWobble = BranchSpline(aGeneratorProperties, R_GROWTH_NOISE_WOBBLE_AMOUNT);
    SetBranchSplineValue(pWobble, bFirstStyle ? 0.0f : 0.1f);
    SetBranchSplineVariance(pWobble, 0.05f);
    SetBranchProfilePreset(pWobble, knPresetExpDecay);
    SetBranchSplineValue(BranchSpline(aGeneratorProperties, R_GROWTH_NOISE_WOBBLE_FREQUENCY), 3.0f);

    CSplineProperty* pNoiseSpeed = BranchSpline(aGeneratorProperties, R_GROWTH_NOISE_SPEED_AMOUNT);
    SetBranchSplineValue(pNoiseSpeed, 0.5f);
    SetBranchSplineVariance(pNoiseSpeed, 0.1f);
    SetBranchProfilePreset(pNoiseSpeed, knPresetExpDecay);
    SetBranchSplineValue(BranchSpline(aGeneratorProperties, R_GROWTH_NOISE_SPEED_FREQUENCY), 15.0f);

    // Texture animation is switched on in the second style alone, displacement animation off in
    // both. Values that already match are not written.
    for (const auto& [nRecord, bValue] : {std::pair{int(R_GROWTH_MAPPING_ANIMATE_TEXTURE), !bFirstStyle},
                                          std::pair{int(R_GROWTH_MAPPING_ANIMATE_DISPLACEMENT), false}})
    {
        if (std::size_t(nRecord) < aGeneratorProperties.size() && aGeneratorProperties[std::size_t(nRecord)] != nullptr &&
            aGeneratorProperties[std::size_t(nRecord)]->GetBool() != bValue)
            aGeneratorProperties[std::size_t(nRecord)]->SetBool(bValue);
    }
}
