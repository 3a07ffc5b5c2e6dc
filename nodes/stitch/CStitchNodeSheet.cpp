/*
 * Decides which stitch properties a generator's sheet shows, groups them for the toolbar and runs
 * the band texture buttons. A property is matched by key to its template, and the template's index
 * is compared with the R_ constants, so table order and constants have to agree. Button presses
 * enter through OnGeneratorPropertyAction, which picks one stitch; that stitch checks its
 * readiness, bakes its maps, then either refreshes its present material or has a new one entered
 * in the generator.
 */
#include "nodes/stitch/CStitchNode.h"

#include "assets/CAssets.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/LeafParameters.h"
#include "nodes/NodeToolbarGroups.h"
#include "nodes/SPropertyTemplate.h"

#include <algorithm>
#include <initializer_list>

namespace
{
bool SheetRecordIn(int nRecord, std::initializer_list<int> anRecords)
{
    return std::find(anRecords.begin(), anRecords.end(), nRecord) != anRecords.end();
}

void SheetAlertSeveralStitches()
{
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<alert>This generator has created multiple stitches.  Please select a "
                                              "single stitch in node editing mode to generate textures.\n");
}
} // namespace

// Works as a chain of early returns, so the order of the rules matters: a later rule may rely on
// an earlier one having ruled out a style. Although const, it can change the enabled state of
// pProperty. A null property counts as visible.
bool CStitchNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties,
                                    bool /*bHandDrawn*/, bool /*bDisplayFlag*/) const
{
    if (pProperty == nullptr)
        return true;
    const QString strName = pProperty->GetName();
    if (strName.contains(QStringLiteral("Forces:")))
        return false;
    // The rules name the stitch's own records; anything else is shown.
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    const auto it = std::find_if(aRecords.begin(), aRecords.end(),
                                 [&strName](const SPropertyTemplate& record) { return record.m_strKey == strName; });
    if (it == aRecords.end())
        return true;
    // The position in the table serves as the record number. Inserting a template without moving
    // the R_ constants along would apply these rules to the wrong properties.
    const int nRecord = int(it - aRecords.begin());
    std::int32_t nStyle = m_eStyle;
    // The generator's value takes precedence over m_eStyle. A null list, a list too short to reach
    // R_STYLE or a null entry leaves the stitch's own style in force.
    if (pGeneratorProperties != nullptr && std::size_t(R_STYLE) < pGeneratorProperties->size() &&
        (*pGeneratorProperties)[R_STYLE] != nullptr)
        nStyle = (*pGeneratorProperties)[R_STYLE]->GetInt();

    if (nStyle == STYLE_CUT && nRecord == R_HEIGHT)
        return false;
    // Hidden in each style. Several of these tool records are still recognised by
    // IsGeneratorActionProperty, whose answer doesn't depend on visibility.
    if (SheetRecordIn(nRecord, {R_TOOL_CENTER, R_TOOL_ORIENT, R_TOOL_ALIGN_SHORT, R_TOOL_ALIGN_MEDIUM, R_TOOL_ALIGN_LONG,
                                R_TOOL_RESET, R_TOOL_COPY_PLACEMENT, R_TOOL_PASTE_PLACEMENT, R_TOOL_ALIGN_LENGTH_SCALE,
                                R_WELD_THRESHOLD, R_BAND_ENABLE}))
        return false;
    if (nStyle != STYLE_BAKE &&
        SheetRecordIn(nRecord, {R_BAKE_REVERSE, R_BAKE_ROTATE, R_BAKE_FALLOFF, R_BAKE_BLEND_RANGE, R_BAKE_BLEND_RELAX,
                                R_BAKE_BLEND_MASK, R_BAKE_BLEND_STRETCH, R_BAKE_BLEND_SHIFT, R_BAKE_BLEND_REPEAT}))
        return false;
    // Follows the first node instead of the style: an empty generator hides the record, and a
    // stitch in front shows it while in place. Without a generator, or with another node type in
    // front, the code runs on and the record ends up visible.
    if (nRecord == R_BAND_CHILD_RADIUS_SCALE && m_pGenerator != nullptr)
    {
        if (m_pGenerator->GetNodes().empty())
            return false;
        if (const auto* pFirst = dynamic_cast<const CStitchNode*>(m_pGenerator->GetNodes().front()))
            return pFirst->IsInPlace();
    }
    if (nStyle != STYLE_BAND &&
        SheetRecordIn(nRecord, {R_BAND_SEGMENTS, R_BAND_OVERLAP, R_BAND_TESSELATE, R_BAND_PINCH_V_LOW,
                                R_BAND_PINCH_V_HIGH, R_BAND_UV_STYLE, R_BAND_U_SHIFT, R_BAND_V_SCALE, R_BAND_SHOW,
                                R_BAND_MASK, R_BAND_STRETCH, R_BAND_SHIFT, R_BAND_REPEAT, R_BAND_TEXTURE_SIZE,
                                R_BAND_CREATE_MATERIAL, R_BAND_GENERATE_TEXTURES, R_BAND_ALLOW_UV_AREAS,
                                R_BAND_MATERIAL}))
        return false;
    // Styles other than Band have already returned above, so these two stay visible here and are
    // merely disabled when they don't apply. A UV style property that can't be found disables them
    // too.
    if (nRecord == R_BAND_U_SHIFT || nRecord == R_BAND_V_SCALE)
    {
        // Shifting and scaling only apply to the maps the band keeps.
        ZelProperty* pUvStyle = pGeneratorProperties != nullptr && std::size_t(R_BAND_UV_STYLE) <
                                                                              pGeneratorProperties->size()
                                          ? (*pGeneratorProperties)[R_BAND_UV_STYLE]
                                          : nullptr;
        pProperty->SetEnabled(pUvStyle != nullptr && pUvStyle->GetInt() == UV_USE_EXISTING_MAPS);
        return true;
    }
    if (SheetRecordIn(nRecord, {R_WRAP_OPACITY_ENABLE, R_WRAP_OPACITY_FADE, R_WRAP_NOISE_AMOUNT, R_WRAP_NOISE_SCALE,
                                R_WRAP_NOISE_CONTRAST, R_WRAP_NOISE_SEED}))
        return nStyle == STYLE_WRAP;
    if (SheetRecordIn(nRecord, {R_WRAP_BLEND_NOISE_SCALE, R_WRAP_BLEND_PINCH, R_WRAP_BLEND_NORMAL_AMOUNT,
                                R_WRAP_BLEND_NORMAL_SHARPNESS, R_WRAP_BLEND_CUSTOM_AMOUNT, R_WRAP_BLEND_5,
                                R_WRAP_BLEND_SHARPNESS, R_WRAP_BLEND_RANDOMIZE}))
        return false;
    if (nStyle != STYLE_WRAP && SheetRecordIn(nRecord, {R_WRAP_SEAL, R_WRAP_MINIMUM_GAP, R_WRAP_CHILD_SHAPING,
                                                         R_WRAP_SEGMENTS, R_WRAP_TESSELATE}))
        return false;
    // Hidden whatever the style. A record that reaches this point and isn't listed is shown, so a
    // newly added one is visible until a rule names it.
    return !SheetRecordIn(nRecord, {R_WELD_SPREAD_AMOUNT, R_WELD_SPREAD_UPPER, R_WELD_SPREAD_LOWER, R_WELD_ENABLED,
                                    R_WELD_OFFSET, R_WELD_STRETCH, R_WELD_BLEND_AMOUNT, R_WELD_BLEND_CONTRAST,
                                    R_WELD_BLEND_NOISE, R_WELD_BLEND_ENABLED, R_LOD_WEIGHT, R_LOD_RESTITCH,
                                    R_LOD_SEGMENTS, R_LOD_TESSELATION});
}

void CStitchNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups, const PropertyList* pGeneratorProperties)
{
    std::int32_t nStyle = ParamInt(R_STYLE);
    if (pGeneratorProperties != nullptr && std::size_t(R_STYLE) < pGeneratorProperties->size() &&
        (*pGeneratorProperties)[R_STYLE] != nullptr)
        nStyle = (*pGeneratorProperties)[R_STYLE]->GetInt();
    aGroups.clear();
    if (NodeToolbarShowsGeneration(false))
        aGroups.push_back({QStringLiteral("Gen"), QStringLiteral("Generation:"), QString(),
                           QStringLiteral("Sets how many nodes are made and where they start on their parent "
                                          "(Stitches are always moved into position manually with the gizmo)")});
    // Cut and Disabled build no style geometry: only the general settings apply, and no lightmap.
    QString strFilter = QStringLiteral("Settings:");
    // Name prefixes are joined with '|': a Wrap stitch ends up with "Settings:|Wrap:", a Cut one
    // with just "Settings:".
    if (nStyle == STYLE_WRAP)
        strFilter += QStringLiteral("|Wrap:");
    else if (nStyle == STYLE_BAND)
        strFilter += QStringLiteral("|Band:");
    else if (nStyle == STYLE_BAKE)
        strFilter += QStringLiteral("|Bake:");
    const bool bStyled = nStyle == STYLE_WRAP || nStyle == STYLE_BAND || nStyle == STYLE_BAKE;
    aGroups.push_back({QStringLiteral("Settings"), strFilter, QString(),
                       bStyled ? QStringLiteral("Stitch properties") : QStringLiteral("General stitch properties")});
    if (nStyle == STYLE_WRAP || nStyle == STYLE_BAND)
        aGroups.push_back(
            {QStringLiteral("Lightmap"), QStringLiteral("Lightmap:"), QString(), QStringLiteral("Lightmap settings")});
}

// ---- Band texture bake ----

bool CStitchNode::IsReadyForBandTextures() const
{
    // With several nodes in the generator, the selection tells which stitch is meant; a lone
    // stitch passes unselected.
    if (m_pGenerator != nullptr && m_pGenerator->GetNodeCount() > 1 && !IsSelected())
    {
        SheetAlertSeveralStitches();
        return false;
    }
    if (m_sLod0.m_sBlendMesh.m_uiNumIndices == 0 || m_sBlendTextureMesh.m_uiNumIndices == 0)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<alert>This stitch node is not ready for textures. Please make sure "
                                                  "it is in a valid location and that the band geometry is correct.\n");
        return false;
    }
    return true;
}

// Returns the path reported by the bake, or an empty string without an application. It doesn't
// check readiness itself, so callers run IsReadyForBandTextures first.
QString CStitchNode::BakeBandTextures()
{
    // "Band:Band Material:Texture size" lists 4096, 2048, 1024 and 512.
    const int anWidths[4] = {4096, 2048, 1024, 512};
    const std::int32_t nSize = ParamInt(R_BAND_TEXTURE_SIZE);
    // An index outside the four entries falls back to 4096. The height is cut to whole pixels:
    // index 1 with an aspect of 0.3 gives 2048 by 614.
    const int nWidth = nSize >= 0 && nSize < 4 ? anWidths[nSize] : 4096;
    const int nHeight = int(float(nWidth) * m_fBandAspect);
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return QString();
    // The export batches take their baking form while the flag is set.
    m_bBakingTextures = true;
    const QString strPath = pApp->BakeNodeMaps({this}, nWidth, nHeight, QString(), false);
    // Has to be lowered again before leaving, or later export batches would keep the baking form.
    // An early return added between the two assignments would break that.
    m_bBakingTextures = false;
    return strPath;
}

void CStitchNode::GenerateBandTextures()
{
    if (!IsReadyForBandTextures())
        return;
    BakeBandTextures();
    // The band's material shows the new files the next time it is drawn.
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    if (m_nBandMaterial > 0 && pModel != nullptr && pModel->GetAssets() != nullptr)
        pModel->GetAssets()->InvalidateMaterialTextures(m_nBandMaterial);
}

// Bakes first, then builds a material from the files and writes its number to the generator's band
// material property rather than to this stitch. Each failing step returns early and leaves that
// property as it was.
void CStitchNode::CreateBandMaterial()
{
    if (!IsReadyForBandTextures())
        return;
    const QString strPath = BakeBandTextures();
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    // The model is reached through m_pGenerator, so passing this test also proves that the
    // generator exists for the lookup below.
    if (strPath.isEmpty() || pModel == nullptr || pModel->GetAssets() == nullptr)
        return;
    const std::int32_t nMaterial = pModel->GetAssets()->AssignTexturesBySuffix(strPath.toStdString(), false);
    if (nMaterial == -1)
        return;
    auto* pRows = dynamic_cast<ZelMultiProperty*>(m_pGenerator->FindProperty(
        GetPropertyTemplates()[std::size_t(R_BAND_MATERIAL)].m_strKey));
    if (pRows == nullptr)
        return;
    // An empty list has no first row to write to, so one is added; otherwise the material in row 0
    // is replaced and further rows stay as they are.
    if (pRows->GetRowCount() == 0)
        pRows->AddRow();
    if (ZelProperty* pMaterial = pRows->GetChild(0, 0))
        pMaterial->SetInt(nMaterial);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestAssetRefresh(1);
}

// ---- Generator sheet buttons ----

bool CStitchNode::IsGeneratorActionProperty(const ZelProperty* pProperty) const
{
    if (pProperty == nullptr)
        return false;
    const QString strName = pProperty->GetName();
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    // The index comes from the record's address within the vector's storage, which requires the
    // lambda to take it by reference; a copy would give a meaningless distance.
    return std::any_of(aRecords.begin(), aRecords.end(), [&](const SPropertyTemplate& record) {
        const int nRecord = int(&record - aRecords.data());
        return record.m_strKey == strName &&
               SheetRecordIn(nRecord, {R_TOOL_CENTER, R_TOOL_ORIENT, R_TOOL_ALIGN_SHORT, R_TOOL_ALIGN_MEDIUM,
                                       R_TOOL_ALIGN_LONG, R_TOOL_RESET, R_BAND_CREATE_MATERIAL,
                                       R_BAND_GENERATE_TEXTURES});
    });
}

void CStitchNode::OnGeneratorPropertyAction(ZelProperty* pProperty, CGenerator* pGenerator)
{
    if (AreActionsBlocked() || pProperty == nullptr || pGenerator == nullptr)
        return;
    const QString strName = pProperty->GetName();
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    const auto Is = [&](int nRecord) { return aRecords[std::size_t(nRecord)].m_strKey == strName; };
    if (Is(R_BAND_GENERATE_TEXTURES) || Is(R_BAND_CREATE_MATERIAL))
    {
        // The sheet's template bakes nothing itself: the generator's one stitch, or its selected one.
        // A generator without stitches (one being set up) has nothing to bake.
        if (pGenerator->GetNodes().empty())
            return;
        CStitchNode* pTarget = nullptr;
        // The loop doesn't stop at a match, so with several stitches selected the last one in node
        // order is used. A single stitch needs no selection, in line with the test in
        // IsReadyForBandTextures.
        for (CNode* pNode : pGenerator->GetNodes())
        {
            auto* pStitch = dynamic_cast<CStitchNode*>(pNode);
            if (pStitch != nullptr && (pGenerator->GetNodes().size() == 1 || pStitch->IsSelected()))
                pTarget = pStitch;
        }
        if (pTarget == nullptr)
            SheetAlertSeveralStitches();
        else if (Is(R_BAND_GENERATE_TEXTURES))
            pTarget->GenerateBandTextures();
        else
            pTarget->CreateBandMaterial();
    }
}

// ---- Lightmap resets ----

void CStitchNode::ResetLightmapScalars()
{
    // Covers the stitch's own weight record; the other scalars are left to the base class, so its
    // call has to stay.
    ReloadLeafLightmapRecord(*this, R_LIGHTMAP_WEIGHT);
    CNode::ResetLightmapScalars();
}

void CStitchNode::ResetLightmapWeights(PropertyList& aGeneratorProperties)
{
    ResetDroopingLightmapWeight(aGeneratorProperties, R_LIGHTMAP_WEIGHT);
}
