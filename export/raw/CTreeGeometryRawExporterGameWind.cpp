/*
 * Writes the Wind element of the raw XML file from the wind state held by the tree model.
 * WriteWind opens the element, picks one of three writers by the state's kind and closes it again,
 * while the helpers add attributes, child elements and Curve elements through the same writer.
 * Because attributes belong to the start tag, each writer puts them out before its first child
 * element. The export scale is passed down and multiplied into selected values as they are
 * written, so the model's own state stays unchanged.
 */
#include "export/raw/CTreeGeometryRawExporterGame.h"

#include "export/raw/SRawXmlStream.h"
#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"
#include "scene/wind/SWindAnimationState.h"

#include <cstdint>
#include <string>
#include <utility>

namespace
{
// Indexed directly by the state's kind, so the order must follow the legacy kind constants. The
// range check in WriteWind keeps other kinds away from this table.
const char* const kapLegacyPresets[] = {"None", "Best", "Better", "Fast", "Fastest", "Palm"};

// Entry i is the attribute name for m_abFeature[i], so reordering either side would label flags
// wrongly. Too many names fail to compile, but too few leave null pointers at the end.
const char* const kapLegacyFeatures[knWindLegacyFeatures] = {
    "GLOBAL_WIND", "GLOBAL_PRESERVE_SHAPE", "BRANCH_1_SIMPLE", "BRANCH_1_DIRECTIONAL", "BRANCH_1_DIRECTIONAL_FROND",
    "BRANCH_1_TURBULENCE", "BRANCH_1_WHIP", "BRANCH_1_OSC_COMPLEX", "BRANCH_2_SIMPLE", "BRANCH_2_DIRECTIONAL",
    "BRANCH_2_DIRECTIONAL_FROND", "BRANCH_2_TURBULENCE", "BRANCH_2_WHIP", "BRANCH_2_OSC_COMPLEX",
    "LEAF_RIPPLE_VERTEX_NORMAL_1", "LEAF_RIPPLE_COMPUTED_1", "LEAF_TUMBLE_1", "LEAF_TWITCH_1", "LEAF_OCCLUSION_1",
    "LEAF_RIPPLE_VERTEX_NORMAL_2", "LEAF_RIPPLE_COMPUTED_2", "LEAF_TUMBLE_2", "LEAF_TWITCH_2", "LEAF_OCCLUSION_2",
    "FROND_RIPPLE_ONE_SIDED", "FROND_RIPPLE_TWO_SIDED", "FROND_RIPPLE_ADJUST_LIGHTING", "ROLLING", "VFX"};

// Samples are scaled one by one and joined into one space-separated text. With a scale of 2, the
// samples 0.25 and 0.5 become "0.5 1. ", trailing space included. A count of zero gives a Curve
// with a name and empty text.
void WriteCurve(CXmlStreamWriter& w, const char* pName, const float* pSamples, int nSamples, float fScale)
{
    std::string strList;
    for (int i = 0; i < nSamples; ++i)
        SRawXmlStream::AppendListFloat(strList, pSamples[i] * fScale);
    w.BeginElement("Curve");
    w.WriteAttribute("Name", pName);
    w.WriteText(strList);
    w.EndElement();
}

// Kept apart from WriteGusts because the legacy layout puts its anchor attributes between the two
// groups, while the games layout writes them back to back. Both add to whichever element is open.
void WriteCommon(CXmlStreamWriter& w, const SWindCommonParams& c)
{
    w.WriteAttributeFloat("StrengthResponse", c.m_fStrengthResponseTime);
    w.WriteAttributeFloat("DirectionResponse", c.m_fDirectionResponseTime);
}

void WriteGusts(CXmlStreamWriter& w, const SWindCommonParams& c)
{
    w.WriteAttributeFloat("GustFrequency", c.m_fGustFrequency);
    w.WriteAttributeFloat("GustStrengthMin", c.m_fGustStrengthMin);
    w.WriteAttributeFloat("GustStrengthMax", c.m_fGustStrengthMax);
    w.WriteAttributeFloat("GustDurationMin", c.m_fGustDurationMin);
    w.WriteAttributeFloat("GustDurationMax", c.m_fGustDurationMax);
    w.WriteAttributeFloat("GustRiseScalar", c.m_fGustRiseScalar);
    w.WriteAttributeFloat("GustFallScalar", c.m_fGustFallScalar);
}

// nKind must be a valid index into kapLegacyPresets. The factor s goes into heights, lengths and
// distance curves; exponents, frequencies and adherence curves are written unscaled.
void WriteLegacyWind(CXmlStreamWriter& w, const SWindLegacyParams& p, int nKind, float s)
{
    w.WriteAttribute("Version", "7");
    WriteCommon(w, p.m_sCommon);
    w.WriteAttributeFloat("AnchorOffset", p.m_fAnchorVerticalOffset);
    w.WriteAttributeFloat("AnchorDistanceScale", p.m_fAnchorDistanceScale);
    WriteGusts(w, p.m_sCommon);
    w.WriteAttributeFloat("GlobalHeight", p.m_fTreeHeight * s);
    w.WriteAttributeFloat("GlobalHeightExponent", p.m_fHeightExponent);
    // Some attribute names differ from the fields behind them: MaxBranchLength takes
    // m_fAnchorScale here, and in the Branch elements Twitch takes m_fSwayBias and TwitchFreqScale
    // takes m_fSwayFrequency.
    w.WriteAttributeFloat("MaxBranchLength", p.m_fAnchorScale * s);
    w.WriteAttributeFloat("FrondStyleBranchAnchorX", p.m_vAnchorCentre[0] * s);
    w.WriteAttributeFloat("FrondStyleBranchAnchorY", p.m_vAnchorCentre[1] * s);
    w.WriteAttributeFloat("FrondStyleBranchAnchorZ", p.m_vAnchorCentre[2] * s);
    w.WriteAttributeFloat("FrondRippleTile", p.m_fFrondRippleTile);
    w.WriteAttributeFloat("FrondRippleLightingScalar", p.m_fFrondLightingScalar);

    w.BeginElement("Options");
    w.WriteAttribute("Preset", kapLegacyPresets[nKind]);
    for (int i = 0; i < knWindLegacyFeatures; ++i)
        w.WriteAttributeInt(kapLegacyFeatures[i], p.m_abFeature[i] != 0 ? 1 : 0);
    w.EndElement();

    const int n = knWindLegacySamples;
    WriteCurve(w, "GlobalDistance", p.m_afGlobalDistance, n, s);
    WriteCurve(w, "GlobalDirectionAdherence", p.m_afGlobalDirectionAdherence, n, 1.0f);
    WriteCurve(w, "FrondRippleDistance", p.m_afFrondRippleDistance, n, s);
    // Pairs each element name with its sample array so that one loop can write them; the row order
    // is the order in the file. Frequencies do not depend on model size, hence the factor of 1.
    const std::pair<const char*, const float*> aOscillations[] = {
        {"Osc_Global", p.m_afGlobalFrequency},          {"Osc_Branch_1", p.m_afBranchFrequency[0]},
        {"Osc_Branch_2", p.m_afBranchFrequency[1]},     {"Osc_Leaf_1_Ripple", p.m_afRippleFrequency1},
        {"Osc_Leaf_1_Tumble", p.m_afTumbleFrequency1},  {"Osc_Leaf_1_Twitch", p.m_afTwitchFrequency1},
        {"Osc_Leaf_2_Ripple", p.m_afRippleFrequency2},  {"Osc_Leaf_2_Tumble", p.m_afTumbleFrequency2},
        {"Osc_Leaf_2_Twitch", p.m_afTwitchFrequency2},  {"Osc_Frond_Ripple", p.m_afFrondRippleFrequency}};
    for (const auto& [pName, pSamples] : aOscillations)
        WriteCurve(w, pName, pSamples, n, 1.0f);
    for (int nLevel = 0; nLevel < 2; ++nLevel)
    {
        const SWindLegacyBranchParams& b = p.m_asBranch[nLevel];
        w.BeginElement("Branch");
        w.WriteAttributeInt("Level", nLevel);
        w.WriteAttributeFloat("Turbulence", b.m_fTurbulence);
        w.WriteAttributeFloat("Twitch", b.m_fSwayBias);
        w.WriteAttributeFloat("TwitchFreqScale", b.m_fSwayFrequency);
        WriteCurve(w, "Distance", b.m_afDistance, n, s);
        WriteCurve(w, "DirectionAdherence", b.m_afDirectionAdherence, n, 1.0f);
        WriteCurve(w, "Whip", b.m_afWhip, n, 1.0f);
        w.EndElement();
    }
    for (int nGroup = 0; nGroup < 2; ++nGroup)
    {
        const SWindLegacyLeafGroupParams& l = p.m_asLeafGroup[nGroup];
        w.BeginElement("Leaf");
        w.WriteAttributeInt("Group", nGroup);
        w.WriteAttributeFloat("TwitchSharpness", l.m_fTwitchSharpness);
        w.WriteAttributeFloat("LeewardScalar", l.m_fLeewardFactor);
        WriteCurve(w, "RippleDistance", l.m_afRippleDistance, n, s);
        WriteCurve(w, "TumbleFlip", l.m_afTumbleFlip, n, 1.0f);
        WriteCurve(w, "TumbleTwist", l.m_afTumbleTwist, n, 1.0f);
        WriteCurve(w, "TumbleDirectionAdherence", l.m_afTumbleDirectionAdherence, n, 1.0f);
        WriteCurve(w, "TwitchThrow", l.m_afTwitchThrow, n, 1.0f);
        w.EndElement();
    }
}

// Used for the Shared, Branch1 and Branch2 elements alike. Bend, oscillation and speed are scaled;
// turbulence and flexibility get a factor of 1.
void WriteGamesCurves(CXmlStreamWriter& w, const SWindGamesGroupParams& g, float s)
{
    const int n = knWindGamesSamples;
    WriteCurve(w, "Bend", g.m_afBend, n, s);
    WriteCurve(w, "Oscillation", g.m_afOscillation, n, s);
    WriteCurve(w, "Speed", g.m_afSpeed, n, s);
    WriteCurve(w, "Turbulence", g.m_afTurbulence, n, 1.0f);
    WriteCurve(w, "Flexibility", g.m_afFlexibility, n, 1.0f);
}

void WriteGamesWind(CXmlStreamWriter& w, const SWindGamesParams& p, float s)
{
    w.WriteAttribute("Version", "9");
    w.BeginElement("Common");
    WriteCommon(w, p.m_sCommon);
    WriteGusts(w, p.m_sCommon);
    w.EndElement();

    w.BeginElement("Shared");
    w.WriteAttributeInt("Enabled", p.m_bSharedEnabled != 0 ? 1 : 0);
    w.WriteAttributeFloat("Independence", p.m_sShared.m_fIndependence * s);
    w.WriteAttributeFloat("HeightStart", p.m_sRipple.m_fStartHeight);
    WriteGamesCurves(w, p.m_sShared, s);
    w.EndElement();

    // The two flags are separate fields, so they are gathered here to be indexed by level like
    // m_asLevel and m_afStretchLimit.
    const std::uint8_t abEnabled[2] = {p.m_bLevel1Enabled, p.m_bLevel2Enabled};
    for (int nLevel = 0; nLevel < 2; ++nLevel)
    {
        w.BeginElement(nLevel == 0 ? "Branch1" : "Branch2");
        w.WriteAttributeInt("Enabled", abEnabled[nLevel] != 0 ? 1 : 0);
        w.WriteAttributeFloat("Independence", p.m_asLevel[nLevel].m_fIndependence * s);
        w.WriteAttributeFloat("StretchLimit", p.m_afStretchLimit[nLevel] * s);
        WriteGamesCurves(w, p.m_asLevel[nLevel], s);
        w.EndElement();
    }

    const SWindGamesRippleParams& r = p.m_sRipple;
    w.BeginElement("Ripple");
    w.WriteAttributeInt("Enabled", p.m_bRippleEnabled != 0 ? 1 : 0);
    w.WriteAttributeInt("ShimmerEnabled", p.m_bShimmer != 0 ? 1 : 0);
    // Shimmer is divided by the scale where its neighbours are multiplied, so its product with a
    // scaled length stays the same. A shimmer of 0.5 at scale 2 becomes 0.25; at scale 0 the
    // stored value is written, which avoids a division by zero.
    w.WriteAttributeFloat("Shimmer", s != 0.0f ? r.m_fShimmer / s : r.m_fShimmer);
    w.WriteAttributeFloat("Independence", r.m_fIndependence * s);
    const int n = knWindGamesSamples;
    WriteCurve(w, "Planar", r.m_afPlanar, n, s);
    WriteCurve(w, "Directional", r.m_afDirectional, n, s);
    WriteCurve(w, "Speed", r.m_afSpeed, n, s);
    WriteCurve(w, "Flexibility", r.m_afFlexibility, n, 1.0f);
    w.EndElement();
}

void WriteLumberyardWind(CXmlStreamWriter& w, const SWindLumberyardParams& p)
{
    w.WriteAttributeFloat("Bend", p.m_fBending);
    w.WriteAttributeFloat("BranchAmplitude", p.m_fBranchAmplitude);
    w.WriteAttributeFloat("LeafAmplitude", p.m_fEdgesAmplitude);
    w.WriteAttributeFloat("DetailFrequency", p.m_fDetailFrequency);
    w.WriteAttributeFloat("GlobalHeight", p.m_fTreeHeight);
}
} // namespace

// Needs m_pGeometry to point at the geometry being exported. The Wind element is written in each
// case, so a missing tree model or an unrecognised kind yields an empty element.
void CTreeGeometryRawExporterGame::WriteWind()
{
    CXmlStreamWriter& w = m_stream.m_writer;
    w.BeginElement("Wind");
    if (m_pGeometry->m_pTreeModel != nullptr)
    {
        const SWindAnimationState& state = m_pGeometry->m_pTreeModel->GetWindState();
        const float s = m_pGeometry->m_sOptions.m_fScale;
        if (state.m_nKind >= WIND_KIND_LEGACY_CUSTOM && state.m_nKind <= WIND_KIND_LEGACY_PALM)
            WriteLegacyWind(w, state.m_sLegacy, state.m_nKind, s);
        else if (state.m_nKind == WIND_KIND_GAMES)
            WriteGamesWind(w, state.m_sGames, s);
        else if (state.m_nKind == WIND_KIND_LUMBERYARD)
            WriteLumberyardWind(w, state.m_sLumberyard);
    }
    w.EndElement();
}
