#include "nodes/stitch/CStitchNode.h"

#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/SPropertyTemplate.h"

#include <algorithm>
#include <initializer_list>

namespace
{
bool SheetRecordIn(int nRecord, std::initializer_list<int> anRecords)
{
    return std::find(anRecords.begin(), anRecords.end(), nRecord) != anRecords.end();
}
} // namespace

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
    const int nRecord = int(it - aRecords.begin());
    std::int32_t nStyle = m_eStyle;
    if (pGeneratorProperties != nullptr && std::size_t(R_STYLE) < pGeneratorProperties->size() &&
        (*pGeneratorProperties)[R_STYLE] != nullptr)
        nStyle = (*pGeneratorProperties)[R_STYLE]->GetInt();

    if (nStyle == STYLE_CUT && nRecord == R_HEIGHT)
        return false;
    if (SheetRecordIn(nRecord, {R_TOOL_CENTER, R_TOOL_ORIENT, R_TOOL_ALIGN_SHORT, R_TOOL_ALIGN_MEDIUM, R_TOOL_ALIGN_LONG,
                                R_TOOL_RESET, R_TOOL_COPY_PLACEMENT, R_TOOL_PASTE_PLACEMENT, R_TOOL_ALIGN_LENGTH_SCALE,
                                R_WELD_THRESHOLD, R_BAND_ENABLE}))
        return false;
    if (nStyle != STYLE_BAKE &&
        SheetRecordIn(nRecord, {R_BAKE_REVERSE, R_BAKE_ROTATE, R_BAKE_FALLOFF, R_BAKE_BLEND_RANGE, R_BAKE_BLEND_RELAX,
                                R_BAKE_BLEND_MASK, R_BAKE_BLEND_STRETCH, R_BAKE_BLEND_SHIFT, R_BAKE_BLEND_REPEAT}))
        return false;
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
    return !SheetRecordIn(nRecord, {R_WELD_SPREAD_AMOUNT, R_WELD_SPREAD_UPPER, R_WELD_SPREAD_LOWER, R_WELD_ENABLED,
                                    R_WELD_OFFSET, R_WELD_STRETCH, R_WELD_BLEND_AMOUNT, R_WELD_BLEND_CONTRAST,
                                    R_WELD_BLEND_NOISE, R_WELD_BLEND_ENABLED, R_LOD_WEIGHT, R_LOD_RESTITCH,
                                    R_LOD_SEGMENTS, R_LOD_TESSELATION});
}
