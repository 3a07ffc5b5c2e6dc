/*
 * Turns a fan's properties into the numeric wind parameters of an SWindAnimationState. The state's
 * kind picks one parameter block; curve properties are sampled into fixed-size tables, while plain
 * numbers are copied or scaled. ApplyToWindState sets the kind and then calls UpdateWindState,
 * which fills the block, selects it and passes on direction and strength. UpdateLegacyFeatures
 * looks after the on/off side of the legacy presets: when the kind changes it writes the preset's
 * switches into the properties, then packs them into flags and notifies the host if those differ.
 */
#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "scene/wind/IWindHost.h"
#include "scene/wind/SWindAnimationState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kfFanDegreesToRadians = 0.017453292f;
// Height of a tree whose box says nothing.
constexpr float kfFanDefaultTreeHeight = 50.0f;

// N samples of the property's profile curve over strength 0 to 1, times the factor and, when asked,
// the property's Value; zeros without the property.
void SampleFanTable(CSplineProperty* pCurve, float* pTable, int nSamples, float fFactor, bool bValue)
{
    // A missing property still has to overwrite the table, or samples from an earlier update would
    // remain in the state.
    if (pCurve == nullptr)
    {
        std::fill_n(pTable, nSamples, 0.0f);
        return;
    }
    // With a factor of 2, a Value of 0.5 and a profile of 0.4 at some strength, the sample is 0.4.
    // With bValue false the Value is left out and the same sample is 0.8.
    const float fScale = fFactor * (bValue ? pCurve->GetBaseValue() : 1.0f);
    // The samples include both ends: five of them would fall at 0, 0.25, 0.5, 0.75 and 1. nSamples
    // must be at least 2, because a single sample would divide 0 by 0, and the table must have
    // room for nSamples floats.
    for (int i = 0; i < nSamples; ++i)
        pTable[i] = fScale * pCurve->EvaluateProfile(float(i) / float(nSamples - 1));
}

// The pattern needs a %1 for the number: "Leaf Motion:Ripple %1:Distance" with 2 gives "Leaf
// Motion:Ripple 2:Distance".
QString FanStateKey(const char* pPattern, int nNumber)
{
    return QString::fromLatin1(pPattern).arg(nNumber);
}
} // namespace

// Fills the part shared by the parameter kinds; UpdateWindState calls it from each of its four
// branches.
void CFan::FillCommonWindParams(SWindCommonParams& common)
{
    common.m_fStrengthResponseTime = Real("Settings:Strength response time");
    common.m_fDirectionResponseTime = Real("Settings:Direction response time");
    // Switching gusting off only zeroes the frequency. The strength, duration and response values
    // below are still filled in.
    common.m_fGustFrequency = Bool("Gusting:Enabled") ? Real("Gusting:Frequency") : 0.0f;
    // The range is the base value plus and minus the variance: 0.5 with a variance of 0.2 gives
    // 0.3 to 0.7. If the property is missing, the fields keep what the caller's struct held.
    if (const CSplineProperty* pStrength = FindCurve("Gusting:Strength"))
    {
        common.m_fGustStrengthMin = pStrength->GetBaseValue() - pStrength->GetVariance();
        common.m_fGustStrengthMax = pStrength->GetBaseValue() + pStrength->GetVariance();
    }
    if (const CSplineProperty* pDuration = FindCurve("Gusting:Duration"))
    {
        common.m_fGustDurationMin = pDuration->GetBaseValue() - pDuration->GetVariance();
        common.m_fGustDurationMax = pDuration->GetBaseValue() + pDuration->GetVariance();
    }
    common.m_fGustRiseScalar = Real("Gusting:Response Scalars:Rise");
    common.m_fGustFallScalar = Real("Gusting:Response Scalars:Fall");
}

// Expects state.m_nKind to be set by the caller, as ApplyToWindState does, since it alone decides
// which parameter block is filled. Without a host the box stays as constructed and the fallbacks
// below apply where it is not valid.
void CFan::UpdateWindState(SWindAnimationState& state)
{
    SBox box;
    if (m_pHost != nullptr)
        m_pHost->GetTreeBounds(box);
    // The height is the top of the box above z = 0, not its extent: a box from -2 to 18 gives 18.
    // A tree wholly below zero gets 0.
    const float fHeight = box.IsValid() ? std::max(box.m_vecMax.z, 0.0f) : kfFanDefaultTreeHeight;
    // Games divide by the raw top of the box; a flat or empty tree scales like the other kinds do
    // without a height (by 0.05) instead of giving infinities.
    const float fRawHeight = box.m_vecMax.z;
    // A top of 25 gives 0.04. The comparison with kfEmpty keeps the marker value of an unfilled
    // box from being taken for a real height.
    const float fPerRawHeight = (std::isfinite(fRawHeight) && fRawHeight > 0.0f && fRawHeight < SBox::kfEmpty)
                                    ? 1.0f / fRawHeight
                                    : 0.05f;

    // The three legacy scalars: distance goes into amplitudes, sway bias and tumble angles,
    // frequency into rates, and direction adherence into the adherence tables. The other kinds do
    // not use them.
    const float fSD = Real("Settings:Scalars:Distance");
    const float fSF = Real("Settings:Scalars:Frequency");
    const float fSA = Real("Settings:Scalars:Direction adherence");
    constexpr int L = knWindLegacySamples;

    const std::int32_t nKind = state.m_nKind;
    // The range test needs the legacy kinds to be numbered without a gap from CUSTOM to PALM, with
    // no other kind in between.
    if (nKind >= WIND_KIND_LEGACY_CUSTOM && nKind <= WIND_KIND_LEGACY_PALM)
    {
        SWindLegacyParams& p = state.m_sLegacy;
        FillCommonWindParams(p.m_sCommon);
        p.m_fAnchorVerticalOffset = Real("Settings:Wind Anchor:Vertical offset");
        p.m_fAnchorDistanceScale = Real("Settings:Wind Anchor:Distance scale");
        SampleFanTable(FindCurve("Global Motion:Frequency"), p.m_afGlobalFrequency, L, fSF, true);
        for (int n = 1; n <= 2; ++n)
            SampleFanTable(FindCurve(FanStateKey("Branch Motion:Level %1:Frequency", n)), p.m_afBranchFrequency[n - 1],
                           L, fSF, true);
        // Rows are leaf groups, columns are ripple, tumble and twitch. The pointers lead into p,
        // so sampling through them writes straight to the state.
        float* apLeafFrequencies[2][3] = {{p.m_afRippleFrequency1, p.m_afTumbleFrequency1, p.m_afTwitchFrequency1},
                                          {p.m_afRippleFrequency2, p.m_afTumbleFrequency2, p.m_afTwitchFrequency2}};
        for (int n = 1; n <= 2; ++n)
        {
            SampleFanTable(FindCurve(FanStateKey("Leaf Motion:Ripple %1:Frequency", n)), apLeafFrequencies[n - 1][0],
                           L, fSF, true);
            SampleFanTable(FindCurve(FanStateKey("Leaf Motion:Tumble %1:Frequency", n)), apLeafFrequencies[n - 1][1],
                           L, fSF, true);
            SampleFanTable(FindCurve(FanStateKey("Leaf Motion:Tumble %1:Twitch:Frequency", n)),
                           apLeafFrequencies[n - 1][2], L, fSF, true);
        }
        SampleFanTable(FindCurve("Frond Motion:Ripple:Frequency"), p.m_afFrondRippleFrequency, L, fSF, true);
        p.m_fTreeHeight = fHeight;
        p.m_fHeightExponent = Real("Global Motion:Height exponent");
        SampleFanTable(FindCurve("Global Motion:Distance"), p.m_afGlobalDistance, L, fSD, true);
        SampleFanTable(FindCurve("Global Motion:Direction adherence"), p.m_afGlobalDirectionAdherence, L, fSA, true);
        // Property names count levels from 1 and the arrays from 0, hence n - 1 here and in the
        // loops like it.
        for (int n = 1; n <= 2; ++n)
        {
            SWindLegacyBranchParams& b = p.m_asBranch[n - 1];
            const QString strPrefix = FanStateKey("Branch Motion:Level %1:", n);
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Distance")), b.m_afDistance, L, fSD, true);
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Direction adherence")), b.m_afDirectionAdherence, L,
                           fSA, true);
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Whip")), b.m_afWhip, L, 1.0f, true);
            // Turbulence is a curve property, but only its base value is taken: one number, with
            // neither the profile nor a scalar applied.
            const CSplineProperty* pTurbulence = FindCurve(strPrefix + QStringLiteral("Turbulence"));
            b.m_fTurbulence = pTurbulence != nullptr ? pTurbulence->GetBaseValue() : 0.0f;
            b.m_fSwayBias = Real(strPrefix + QStringLiteral("Sway bias")) * fSD;
            b.m_fSwayFrequency = Real(strPrefix + QStringLiteral("Sway freq")) * fSF;
        }
        for (int n = 1; n <= 2; ++n)
        {
            SWindLegacyLeafGroupParams& g = p.m_asLeafGroup[n - 1];
            const QString strTumble = FanStateKey("Leaf Motion:Tumble %1:", n);
            SampleFanTable(FindCurve(FanStateKey("Leaf Motion:Ripple %1:Distance", n)), g.m_afRippleDistance, L, fSD,
                           true);
            // Flip, Twist and Throw are converted from degrees to radians through the factor: 90
            // degrees at a distance scalar of 1 and a full profile gives about 1.571.
            SampleFanTable(FindCurve(strTumble + QStringLiteral("Flip")), g.m_afTumbleFlip, L,
                           fSD * kfFanDegreesToRadians, true);
            SampleFanTable(FindCurve(strTumble + QStringLiteral("Twist")), g.m_afTumbleTwist, L,
                           fSD * kfFanDegreesToRadians, true);
            SampleFanTable(FindCurve(strTumble + QStringLiteral("Direction Adherence")), g.m_afTumbleDirectionAdherence,
                           L, fSA, true);
            SampleFanTable(FindCurve(strTumble + QStringLiteral("Twitch:Throw")), g.m_afTwitchThrow, L,
                           fSD * kfFanDegreesToRadians, true);
            g.m_fTwitchSharpness = Real(strTumble + QStringLiteral("Twitch:Sharpness"));
            // The property says how much is dampened and the parameter how much is left: 0.3
            // becomes 0.7.
            g.m_fLeewardFactor = 1.0f - Real(FanStateKey("Leaf Motion:Occlusion %1:Leeward dampening", n));
        }
        SampleFanTable(FindCurve("Frond Motion:Ripple:Distance"), p.m_afFrondRippleDistance, L, fSD, true);
        p.m_fFrondRippleTile = Real("Frond Motion:Ripple:Tile");
        p.m_fFrondLightingScalar = Real("Frond Motion:Ripple:Lighting scalar");
    }
    else if (nKind == WIND_KIND_GAMES)
    {
        constexpr int G = knWindGamesSamples;
        SWindGamesParams& p = state.m_sGames;
        FillCommonWindParams(p.m_sCommon);
        // The box is copied as it stands, without the validity test that fHeight goes through.
        p.m_sTreeBox.m_afMin[0] = box.m_vecMin.x;
        p.m_sTreeBox.m_afMin[1] = box.m_vecMin.y;
        p.m_sTreeBox.m_afMin[2] = box.m_vecMin.z;
        p.m_sTreeBox.m_afMax[0] = box.m_vecMax.x;
        p.m_sTreeBox.m_afMax[1] = box.m_vecMax.y;
        p.m_sTreeBox.m_afMax[2] = box.m_vecMax.z;
        p.m_afStretchLimit[0] = Real("SDK Branch Motion:Level 1:Stretch limit");
        p.m_afStretchLimit[1] = Real("SDK Branch Motion:Level 2:Stretch limit");
        // A disabled group gets a factor of 0, so its tables are all zeros whatever the curves
        // hold. Flexibility carries an extra 0.1: a Value of 5 at full profile is stored as 0.5.
        const auto fillGroup = [&](SWindGamesGroupParams& group, const QString& strPrefix)
        {
            const float fE = Bool(strPrefix + QStringLiteral("Enabled")) ? 1.0f : 0.0f;
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Bend")), group.m_afBend, G, fE, true);
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Oscillation")), group.m_afOscillation, G, fE, true);
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Speed")), group.m_afSpeed, G, fE, true);
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Turbulence")), group.m_afTurbulence, G, fE, true);
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Flexibility")), group.m_afFlexibility, G, fE * 0.1f,
                           true);
        };
        fillGroup(p.m_sShared, QStringLiteral("SDK Shared Motion:"));
        // The shared group takes a fixed 1 for independence, whereas the levels read a property
        // and scale it by the tree.
        p.m_sShared.m_fIndependence = 1.0f;
        for (int n = 1; n <= 2; ++n)
        {
            const QString strPrefix = FanStateKey("SDK Branch Motion:Level %1:", n);
            fillGroup(p.m_asLevel[n - 1], strPrefix);
            // An independence of 4 on a tree whose top is at 25 becomes 4 * 0.04 = 0.16. This
            // value is not zeroed when the level is disabled; the enable flags below carry that.
            p.m_asLevel[n - 1].m_fIndependence = Real(strPrefix + QStringLiteral("Independence")) * fPerRawHeight;
        }
        const float fRipple = Bool("SDK Ripple Motion:Enabled") ? 1.0f : 0.0f;
        SWindGamesRippleParams& r = p.m_sRipple;
        SampleFanTable(FindCurve("SDK Ripple Motion:Planar"), r.m_afPlanar, G, fRipple, true);
        SampleFanTable(FindCurve("SDK Ripple Motion:Directional"), r.m_afDirectional, G, fRipple, true);
        SampleFanTable(FindCurve("SDK Ripple Motion:Speed"), r.m_afSpeed, G, fRipple, true);
        SampleFanTable(FindCurve("SDK Ripple Motion:Flexibility"), r.m_afFlexibility, G, fRipple * 0.1f, true);
        r.m_fIndependence = Real("SDK Ripple Motion:Independence") * fPerRawHeight;
        r.m_fShimmer = Real("SDK Ripple Motion:Shimmer");
        // The start height is read from the shared group's property but stored with the ripple
        // parameters.
        r.m_fStartHeight = Real("SDK Shared Motion:Start height %");
        p.m_bSharedEnabled = Bool("SDK Shared Motion:Enabled") ? 1 : 0;
        p.m_bLevel1Enabled = Bool("SDK Branch Motion:Level 1:Enabled") ? 1 : 0;
        p.m_bLevel2Enabled = Bool("SDK Branch Motion:Level 2:Enabled") ? 1 : 0;
        // Derived from the same factor that scaled the ripple tables, so the flag and the zeroed
        // tables agree. The shimmer flag depends on its own amount alone and can be set while
        // ripple is off.
        p.m_bRippleEnabled = fRipple != 0.0f ? 1 : 0;
        p.m_bShimmer = r.m_fShimmer > 0.001f ? 1 : 0;
    }
    else if (nKind == WIND_KIND_VFX)
    {
        constexpr int V = knWindVfxSamples;
        SWindVfxParams& p = state.m_sVfx;
        FillCommonWindParams(p.m_sCommon);
        p.m_fTreeHeight = fHeight;
        const float fScalarFrequency = Real("VFX Branch Motion:Scalars:Frequency");
        const float fScalarBend = Real("VFX Branch Motion:Scalars:Bend");
        const float fScalarTurbulence = Real("VFX Branch Motion:Scalars:Turbulence");
        const float fScalarFlexibility = Real("VFX Branch Motion:Scalars:Flexibility");
        const float fScalarIndependence = Real("VFX Branch Motion:Scalars:Independence");
        const float fScalarChaos = Real("VFX Branch Motion:Scalars:Chaos");
        // Record 0 is the shared motion and records 1 to 4 are the levels, so here the index
        // matches the level number without subtracting 1.
        for (int r = 0; r < 5; ++r)
        {
            SWindVfxBranchParams& b = p.m_asBranch[r];
            const QString strPrefix = r == 0 ? QStringLiteral("VFX Branch Motion:Shared:")
                                             : FanStateKey("VFX Branch Motion:Level %1:", r);
            // The property is a Disable switch, so the factor is inverted. It clears the record's
            // tables only; start, independence and chaos keep their values.
            const float fV = Bool(strPrefix + QStringLiteral("Disable")) ? 0.0f : 1.0f;
            // The false leaves the property's Value out, so the level comes from the profile and
            // the scalars: a frequency scalar of 0.5 at full profile gives 1.5.
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Frequency")), b.m_afFrequency, V,
                           fV * 3.0f * fScalarFrequency, false);
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Bend")), b.m_afBend, V, fV * fScalarBend, false);
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Turbulence")), b.m_afTurbulence, V,
                           fV * fScalarTurbulence, false);
            // The two record types share storage. The shared record puts Twist, scaled like Bend,
            // and an unscaled Start where a level puts Flexibility and a scaled Independence, so a
            // reader must know the record's index to interpret these fields.
            if (r == 0)
            {
                SampleFanTable(FindCurve(strPrefix + QStringLiteral("Twist")), b.m_afTwistOrFlexibility, V,
                               fV * fScalarBend, false);
                b.m_fStartOrIndependence = Real(strPrefix + QStringLiteral("Start"));
            }
            else
            {
                SampleFanTable(FindCurve(strPrefix + QStringLiteral("Flexibility")), b.m_afTwistOrFlexibility, V,
                               fV * fScalarFlexibility, false);
                b.m_fStartOrIndependence = Real(strPrefix + QStringLiteral("Independence")) * fScalarIndependence;
            }
            // Read for the shared record as well, although IsShownInVfxMode keeps its Chaos row
            // off the panel; hiding a row does not take its value out of use.
            b.m_fChaos = Real(strPrefix + QStringLiteral("Chaos")) * fScalarChaos;
        }
        const float fSR = Real("VFX Leaf Motion:Scalars:Rotation");
        const float fSQ = Real("VFX Leaf Motion:Scalars:Frequency");
        const float fSI = Real("VFX Leaf Motion:Scalars:Independence");
        for (int n = 1; n <= 2; ++n)
        {
            SWindVfxLeafGroupParams& g = p.m_asLeafGroup[n - 1];
            const QString strPrefix = FanStateKey("VFX Leaf Motion:Group %1:", n);
            // Amounts follow the rotation scalar times 1.5 and rates the frequency scalar times
            // 10. With scalars of 1 and a full profile, a bend sample is 1.5 and a frequency
            // sample 10.
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Bend")), g.m_afBend, V, fSR * 1.5f, false);
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Turbulence:Frequency")), g.m_afTurbulenceFrequency, V,
                           fSQ * 10.0f, false);
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Turbulence:Amount")), g.m_afTurbulenceAmount, V,
                           fSR * 1.5f, false);
            g.m_fTurbulenceIndependence = Real(strPrefix + QStringLiteral("Turbulence:Independence")) * fSI;
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Flutter:Frequency")), g.m_afFlutterFrequency, V,
                           fSQ * 10.0f, false);
            SampleFanTable(FindCurve(strPrefix + QStringLiteral("Flutter:Amount")), g.m_afFlutterAmount, V, fSR * 1.5f,
                           false);
        }
        // Only frond group 1 is read, and the branch and leaf scalars do not touch it.
        const QString strFrond = FanStateKey("VFX Frond Motion:Group %1:", 1);
        SampleFanTable(FindCurve(strFrond + QStringLiteral("Bend")), p.m_afFrondBend, V, 1.0f, false);
        SampleFanTable(FindCurve(strFrond + QStringLiteral("Turbulence:Frequency")), p.m_afFrondTurbulenceFrequency, V,
                       10.0f, false);
        SampleFanTable(FindCurve(strFrond + QStringLiteral("Turbulence:Amount")), p.m_afFrondTurbulenceAmount, V, 1.0f,
                       true);
        p.m_fFrondTurbulenceIndependence = Real(strFrond + QStringLiteral("Turbulence:Independence"));
        p.m_fFrondTurbulenceRipple = Real(strFrond + QStringLiteral("Turbulence:Ripple"));
    }
    else if (nKind == WIND_KIND_LUMBERYARD)
    {
        // Filled in a fresh struct and then assigned whole, so nothing from the state's earlier
        // common parameters carries over, even if a gust property is missing.
        SWindCommonParams common;
        FillCommonWindParams(common);
        SWindLumberyardParams& p = state.m_sLumberyard;
        p.m_sCommon = common;
        p.m_fBending = Real("Lumberyard:Bending");
        p.m_fBranchAmplitude = Real("Lumberyard:Branch amplitude");
        p.m_fEdgesAmplitude = Real("Lumberyard:Edges amplitude");
        p.m_fDetailFrequency = Real("Lumberyard:Detail frequency");
        p.m_fTreeHeight = fHeight;
    }
    else
    {
        // Other kinds have no parameters to fill. Leaving here also skips direction, strength and
        // Advance, so the state stays as it was.
        return;
    }
    // Has to follow the filling above and precede Advance below, which is called without the null
    // test on m_pActiveParams that the other two methods make.
    state.SelectActiveParams();

    // The wind blows along the object's local X axis.
    SMatrix4x4 matrix;
    GetMatrix(matrix);
    // Subtracting the transformed origin cancels the translation. With a scale of 2 and an offset
    // of (5, 0, 0) the points are (7, 0, 0) and (5, 0, 0), the difference is (2, 0, 0), and
    // normalising leaves (1, 0, 0).
    const SVector3 vecAxis = matrix.TransformPoint(SVector3{1.0f, 0.0f, 0.0f}) -
                             matrix.TransformPoint(SVector3{0.0f, 0.0f, 0.0f});
    // The byte comparison runs after Normalize, so it sees the unit vector. An unchanged direction
    // does not restart the transition, while a difference in the last bit does.
    float afDirection[3] = {vecAxis.x, vecAxis.y, vecAxis.z};
    // A degenerate transform has no direction; the wind keeps the one it has.
    if (Normalize(afDirection) > 0.0f &&
        std::memcmp(afDirection, state.m_vTargetDirection, sizeof(afDirection)) != 0)
        state.StartDirectionTransition(afDirection);

    // Lumberyard mode has its own strength row, so Settings:Strength has no effect there.
    state.SetTargetStrength(GetMode() == knModeLumberyard ? Real("Lumberyard:Wind strength")
                                                          : Real("Settings:Strength"));
    state.Advance(state.m_fTime, true);
}

// Brings the kind, the preset switches and the feature flags into line with the properties.
// Passing bForce notifies the host even when no flag changed, which for kinds outside the legacy
// presets is the only way to a notification.
void CFan::UpdateLegacyFeatures(SWindAnimationState& state, bool bForce)
{
    state.m_nKind = GetWindKind();
    if (state.m_pActiveParams != nullptr)
        state.Advance(state.m_fTime, true);

    bool bChanged = false;
    const std::int32_t nKind = state.m_nKind;
    // Values going in as a bulk edit stand; its end records their kind.
    const bool bForceSwitches = !m_bSuppressActions && nKind != m_nForcedLegacyKind;
    // Recorded before the setters below run; a call arriving here again from one of them would
    // find the kind already known and would not force the switches a second time.
    if (!m_bSuppressActions)
        m_nForcedLegacyKind = nKind;
    // The range starts at BEST, not at CUSTOM as in UpdateWindState.
    if (nKind >= WIND_KIND_LEGACY_BEST && nKind <= WIND_KIND_LEGACY_PALM)
    {
        const auto key = [](const char* pKey) { return QString::fromLatin1(pKey); };
        if (bForceSwitches)
        {
            const bool bBest = nKind == WIND_KIND_LEGACY_BEST;
            const bool bBetterOrBest = bBest || nKind == WIND_KIND_LEGACY_BETTER;
            SetBoolValue(key("Global Motion:Enabled"), true);
            // Better and Best get style 1, palm 3, and the remaining presets 0, which sets none of
            // the three style flags read below.
            SetIntValue(key("Branch Motion:Level 1:Style"), bBetterOrBest ? 1 : nKind == WIND_KIND_LEGACY_PALM ? 3 : 0);
            if (bBetterOrBest)
            {
                SetCurveEnabled(key("Branch Motion:Level 1:Whip"), false);
                SetCurveEnabled(key("Branch Motion:Level 1:Turbulence"), true);
                SetCurveValue(key("Branch Motion:Level 1:Turbulence"), 0.7f);
            }
            SetIntValue(key("Branch Motion:Level 2:Style"), 0);
            SetBoolValue(key("Leaf Motion:Enabled"), nKind != WIND_KIND_LEGACY_FASTEST);
            // This needs the kinds from BEST to FAST to be numbered below the others, the opposite
            // direction to the style constants, where Best is the highest of the three. Palm and
            // Fastest get no leaf ripple.
            const int nRipple = nKind <= WIND_KIND_LEGACY_FAST ? 1 : 0;
            for (int n = 1; n <= 2; ++n)
            {
                SetIntValue(FanStateKey("Leaf Motion:Ripple %1:Style", n), nRipple);
                SetBoolValue(FanStateKey("Leaf Motion:Tumble %1:Enabled", n), bBest);
                SetBoolValue(FanStateKey("Leaf Motion:Tumble %1:Twitch:Enabled", n), bBest);
                SetBoolValue(FanStateKey("Leaf Motion:Occlusion %1:Enabled", n), false);
            }
            SetIntValue(key("Frond Motion:Ripple:Style"), nKind == WIND_KIND_LEGACY_PALM ? 1 : 0);
        }

        // Flags 0 and 1 are global, 2 to 7 and 8 to 13 the two branch levels, 14 to 18 and 19 to
        // 23 the two leaf groups, and 24 to 26 the fronds. The positions are fixed by the index
        // arithmetic below, so adding a flag shifts every block after it.
        std::uint8_t abFlags[knWindLegacyFeatures] = {};
        abFlags[0] = Bool("Global Motion:Enabled");
        abFlags[1] = Bool("Global Motion:Preserve shape");
        for (int n = 1; n <= 2; ++n)
        {
            // Level 2 starts at 2 + 6 = 8, so a style of 3 there sets flag 10. A level sets at
            // most one of its three style flags.
            std::uint8_t* pLevel = abFlags + 2 + 6 * (n - 1);
            const QString strPrefix = FanStateKey("Branch Motion:Level %1:", n);
            const std::int32_t nStyle = Int(strPrefix + QStringLiteral("Style"));
            pLevel[0] = nStyle == 1;
            pLevel[1] = nStyle == 2;
            pLevel[2] = nStyle == 3;
            const CSplineProperty* pTurbulence = FindCurve(strPrefix + QStringLiteral("Turbulence"));
            const CSplineProperty* pWhip = FindCurve(strPrefix + QStringLiteral("Whip"));
            // Turbulence and whip have no separate switch; the enable option on the curve itself
            // decides, and a missing curve counts as off.
            pLevel[3] = pTurbulence != nullptr && pTurbulence->HasOption(CSplineProperty::kEnableState);
            pLevel[4] = pWhip != nullptr && pWhip->HasOption(CSplineProperty::kEnableState);
            pLevel[5] = Int(strPrefix + QStringLiteral("Oscillation style")) == 1;
        }
        // The master switch gates all five flags of both groups. With leaves off they are 0 even
        // if a ripple style or tumble is still set, and those settings return once leaves are on
        // again.
        const bool bLeaves = Bool("Leaf Motion:Enabled");
        for (int n = 1; n <= 2; ++n)
        {
            std::uint8_t* pGroup = abFlags + 14 + 5 * (n - 1);
            const std::int32_t nStyle = Int(FanStateKey("Leaf Motion:Ripple %1:Style", n));
            pGroup[0] = bLeaves && nStyle == 1;
            pGroup[1] = bLeaves && nStyle == 2;
            pGroup[2] = bLeaves && Bool(FanStateKey("Leaf Motion:Tumble %1:Enabled", n));
            pGroup[3] = bLeaves && Bool(FanStateKey("Leaf Motion:Tumble %1:Twitch:Enabled", n));
            pGroup[4] = bLeaves && Bool(FanStateKey("Leaf Motion:Occlusion %1:Enabled", n));
        }
        const std::int32_t nFrond = Int("Frond Motion:Ripple:Style");
        abFlags[24] = nFrond == 1;
        abFlags[25] = nFrond == 2;
        abFlags[26] = Bool("Frond Motion:Ripple:Adjust lighting");

        // The comparison must come before the copy, which would otherwise make both sides equal
        // and hide the change.
        bChanged = std::memcmp(abFlags, state.m_sLegacy.m_abFeature, sizeof(abFlags)) != 0;
        std::memcpy(state.m_sLegacy.m_abFeature, abFlags, sizeof(abFlags));
    }

    if (bForce || bChanged)
    {
        if (m_pHost != nullptr)
            m_pHost->OnWindFeaturesChanged();
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestRedraw();
    }
}

// Returns true when the state had no kind before this call, so a caller can tell a first set-up
// from an update. The old kind is therefore saved before it is overwritten.
bool CFan::ApplyToWindState(SWindAnimationState& state)
{
    const std::int32_t nPrevious = state.m_nKind;
    state.m_nKind = GetWindKind();
    // Runs before UpdateWindState replaces the parameters, so the state is advanced at its own
    // m_fTime while the earlier ones are still active. A state with none yet skips it.
    if (state.m_pActiveParams != nullptr)
        state.Advance(state.m_fTime, true);
    UpdateWindState(state);
    return nPrevious == WIND_KIND_NONE;
}
