#pragma once

#include <cstdint>

// Wind kinds: one integer names the active wind model everywhere.
enum EWindKind : std::int32_t
{
    WIND_KIND_LEGACY_CUSTOM = 0,
    WIND_KIND_LEGACY_BEST = 1,
    WIND_KIND_LEGACY_BETTER = 2,
    WIND_KIND_LEGACY_FAST = 3,
    WIND_KIND_LEGACY_FASTEST = 4,
    WIND_KIND_LEGACY_PALM = 5,
    WIND_KIND_GAMES = 6,
    WIND_KIND_VFX = 7,
    WIND_KIND_LUMBERYARD = 8,
    WIND_KIND_NONE = 9,
};

// Samples per strength-indexed table of each kind group.
inline constexpr int knWindLegacySamples = 10;
inline constexpr int knWindGamesSamples = 20;
inline constexpr int knWindVfxSamples = 100;

// The header every parameter block starts with: response times and the gust ranges.
struct SWindCommonParams
{
    float m_fStrengthResponseTime = 5.0f;
    float m_fDirectionResponseTime = 2.5f;
    float m_fGustFrequency = 0.0f;
    float m_fGustStrengthMin = 0.5f;
    float m_fGustStrengthMax = 1.0f;
    float m_fGustDurationMin = 1.0f;
    float m_fGustDurationMax = 4.0f;
    float m_fGustRiseScalar = 1.0f;
    float m_fGustFallScalar = 1.0f;
};
static_assert(sizeof(SWindCommonParams) == 9 * sizeof(float));

struct SWindLegacyBranchParams
{
    float m_afDistance[knWindLegacySamples] = {};
    float m_afDirectionAdherence[knWindLegacySamples] = {};
    float m_afWhip[knWindLegacySamples] = {};
    float m_fTurbulence = 0.3f;
    float m_fSwayBias = 0.75f;
    float m_fSwayFrequency = 0.3f;
};
static_assert(sizeof(SWindLegacyBranchParams) == 33 * sizeof(float));

struct SWindLegacyLeafGroupParams
{
    float m_afRippleDistance[knWindLegacySamples] = {};
    float m_afTumbleFlip[knWindLegacySamples] = {};
    float m_afTumbleTwist[knWindLegacySamples] = {};
    float m_afTumbleDirectionAdherence[knWindLegacySamples] = {};
    float m_afTwitchThrow[knWindLegacySamples] = {};
    float m_fTwitchSharpness = 20.0f;
    float m_fLeewardFactor = 1.0f;
};
static_assert(sizeof(SWindLegacyLeafGroupParams) == 52 * sizeof(float));

inline constexpr int knWindLegacyFeatures = 29;

// Kinds 0 to 5.
struct SWindLegacyParams
{
    SWindCommonParams m_sCommon;
    float m_fAnchorVerticalOffset = 0.0f;
    float m_fAnchorDistanceScale = 1.0f;
    float m_afGlobalFrequency[knWindLegacySamples] = {};
    float m_afBranchFrequency[2][knWindLegacySamples] = {};
    float m_afRippleFrequency1[knWindLegacySamples] = {};
    float m_afTumbleFrequency1[knWindLegacySamples] = {};
    float m_afTwitchFrequency1[knWindLegacySamples] = {};
    float m_afRippleFrequency2[knWindLegacySamples] = {};
    float m_afTumbleFrequency2[knWindLegacySamples] = {};
    float m_afTwitchFrequency2[knWindLegacySamples] = {};
    float m_afFrondRippleFrequency[knWindLegacySamples] = {};
    float m_fTreeHeight = 50.0f;
    float m_fHeightExponent = 2.0f;
    float m_afGlobalDistance[knWindLegacySamples] = {};
    float m_afGlobalDirectionAdherence[knWindLegacySamples] = {};
    SWindLegacyBranchParams m_asBranch[2];
    float m_vAnchorCentre[3] = {0.0f, 0.0f, 0.0f};
    float m_fAnchorScale = 1.0f;
    SWindLegacyLeafGroupParams m_asLeafGroup[2];
    float m_afFrondRippleDistance[knWindLegacySamples] = {};
    float m_fFrondRippleTile = 10.0f;
    float m_fFrondLightingScalar = 1.0f;
    std::uint8_t m_abFeature[knWindLegacyFeatures] = {};
};

// Shared motion and each Games branch level.
struct SWindGamesGroupParams
{
    float m_afBend[knWindGamesSamples] = {};
    float m_afOscillation[knWindGamesSamples] = {};
    float m_afSpeed[knWindGamesSamples] = {};
    float m_afTurbulence[knWindGamesSamples] = {};
    float m_afFlexibility[knWindGamesSamples] = {};
    float m_fIndependence = 1.0f;
};
static_assert(sizeof(SWindGamesGroupParams) == (5 * knWindGamesSamples + 1) * sizeof(float));

struct SWindGamesRippleParams
{
    float m_afPlanar[knWindGamesSamples] = {};
    float m_afDirectional[knWindGamesSamples] = {};
    float m_afSpeed[knWindGamesSamples] = {};
    float m_afFlexibility[knWindGamesSamples] = {};
    float m_fIndependence = 1.0f;
    float m_fShimmer = 0.0f;
    float m_fStartHeight = 0.0f;
};
static_assert(sizeof(SWindGamesRippleParams) == (4 * knWindGamesSamples + 3) * sizeof(float));

// Minimum corner then maximum corner, as the model stores its box.
struct SWindBox
{
    float m_afMin[3] = {0.0f, 0.0f, 0.0f};
    float m_afMax[3] = {0.0f, 0.0f, 0.0f};
};

// Kind 6.
struct SWindGamesParams
{
    SWindCommonParams m_sCommon;
    SWindBox m_sTreeBox;
    float m_afStretchLimit[2] = {1.0f, 1.0f};
    SWindGamesGroupParams m_sShared;
    SWindGamesGroupParams m_asLevel[2];
    SWindGamesRippleParams m_sRipple;
    std::uint8_t m_bSharedEnabled = 1;
    std::uint8_t m_bLevel1Enabled = 1;
    std::uint8_t m_bLevel2Enabled = 1;
    std::uint8_t m_bRippleEnabled = 1;
    std::uint8_t m_bShimmer = 1;
};

struct SWindVfxBranchParams
{
    float m_afFrequency[knWindVfxSamples] = {};
    float m_afBend[knWindVfxSamples] = {};
    float m_afTurbulence[knWindVfxSamples] = {};
    float m_afTwistOrFlexibility[knWindVfxSamples] = {};
    float m_fStartOrIndependence = 1.0f;
    float m_fChaos = 1.0f;
};
static_assert(sizeof(SWindVfxBranchParams) == 402 * sizeof(float));

struct SWindVfxLeafGroupParams
{
    float m_afBend[knWindVfxSamples] = {};
    float m_afTurbulenceFrequency[knWindVfxSamples] = {};
    float m_afTurbulenceAmount[knWindVfxSamples] = {};
    float m_fTurbulenceIndependence = 1.0f;
    float m_afFlutterFrequency[knWindVfxSamples] = {};
    float m_afFlutterAmount[knWindVfxSamples] = {};
};
static_assert(sizeof(SWindVfxLeafGroupParams) == 501 * sizeof(float));

// Kind 7.
struct SWindVfxParams
{
    SWindCommonParams m_sCommon;
    float m_fTreeHeight = 50.0f;
    float m_afModelScalars[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    SWindVfxBranchParams m_asBranch[5];
    SWindVfxLeafGroupParams m_asLeafGroup[2];
    float m_afFrondBend[knWindVfxSamples] = {};
    float m_afFrondTurbulenceFrequency[knWindVfxSamples] = {};
    float m_afFrondTurbulenceAmount[knWindVfxSamples] = {};
    float m_fFrondTurbulenceIndependence = 1.0f;
    float m_fFrondTurbulenceRipple = 1.0f;
};

// Kind 8.
struct SWindLumberyardParams
{
    SWindCommonParams m_sCommon;
    float m_fBending = 5.0f;
    float m_fBranchAmplitude = -0.1f;
    float m_fEdgesAmplitude = 0.1f;
    float m_fDetailFrequency = 5.0f;
    float m_fTreeHeight = 50.0f;
};

// Output blocks: rows of four floats that feed shader constant arrays and the exports.
struct SWindLegacyOutput
{
    float m_aafRows[15][4] = {};
};
struct SWindGamesOutput
{
    float m_aafRows[12][4] = {};
};
struct SWindVfxOutput
{
    float m_aafRows[21][4] = {};
};
struct SWindLumberyardOutput
{
    float m_afValues[10] = {};
};

// Scales the vector to unit length in place and returns its former length; a zero vector stays zero.
float Normalize(float afVector[3]);

// The wind evaluation state: the parameter blocks the wind object fills, the smoothed strength and
// direction, gusts, and one output block per kind group, recomputed by every advance. Copies are
// independent (exports advance their own), so the active-block pointer is rebased on copy.
struct SWindAnimationState
{
    explicit SWindAnimationState(std::int32_t nKind = WIND_KIND_NONE);
    SWindAnimationState(const SWindAnimationState& other);
    SWindAnimationState& operator=(const SWindAnimationState& other);

    // Advances to fTime; without bUpdate only records the time and writes the rest values.
    void Advance(float fTime, bool bUpdate);
    // Starts a transition unless the strength is already there or on its way there.
    void SetTargetStrength(float fStrength);
    void StartDirectionTransition(const float afDirection[3]);
    void EvaluateLegacy(int nLow, int nHigh, float fFraction);
    void EvaluateGames(int nLow, int nHigh, float fFraction);
    void EvaluateVfx(int nLow, int nHigh, float fFraction);
    void UpdateGust(float fTime);
    // Begins a gust at fTime: rise, hold and fall drawn from the gust generator.
    void StartGust(float fTime);
    // Time back to "never advanced"; phases and scroll offsets to 0.
    void Reset();
    void WarmUp(float fStart, float fDuration, float fStep);
    // The output block of the current kind group; null for kind 9.
    const float* GetParameters() const;
    // The header of the active block, or the state defaults before the first fill.
    const SWindCommonParams& GetActiveCommon() const;
    // Points m_pActiveParams at the block of the current kind; null for kind 9.
    void SelectActiveParams();
    // The gust generator's next number in [0, 1].
    float NextGustRandom();

    std::int32_t m_nKind = WIND_KIND_NONE;
    SWindLegacyParams m_sLegacy;
    SWindGamesParams m_sGames;
    SWindVfxParams m_sVfx;
    SWindLumberyardParams m_sLumberyard;
    // Into this state's own blocks; null until the wind object first fills one.
    SWindCommonParams* m_pActiveParams = nullptr;

    SWindLegacyOutput m_sLegacyOutput;
    SWindGamesOutput m_sGamesOutput;
    SWindVfxOutput m_sVfxOutput;
    SWindLumberyardOutput m_sLumberyardOutput;

    float m_fTime = -1.0f;
    float m_fTimeStep = 0.0f;
    std::uint8_t m_bGustsAllowed = 1;

    // Gusts
    float m_fGust = 0.0f;
    float m_fGustTarget = 0.0f;
    float m_fGustStartTime = 0.0f;
    float m_fGustStartValue = 1.0f;
    float m_fGustRiseEnd = 0.0f;
    float m_fGustHoldEnd = 0.0f;
    float m_fGustFallEnd = 0.0f;
    std::uint32_t m_uRandom = 137;

    // Strength transition
    float m_fStrength = 0.0f;
    float m_fTargetStrength = 0.0f;
    float m_fEffectiveStrength = 0.0f;
    float m_fStrengthStartTime = 0.0f;
    float m_fStrengthEndTime = 0.0f;
    float m_fStrengthStart = 0.0f;

    // Direction transition
    float m_vDirection[3] = {1.0f, 0.0f, 0.0f};
    float m_vTargetDirection[3] = {1.0f, 0.0f, 0.0f};
    float m_vStartDirection[3] = {1.0f, 0.0f, 0.0f};
    float m_vMidDirection[3] = {1.0f, 0.0f, 0.0f};
    float m_fDirectionStartTime = 0.0f;
    float m_fDirectionEndTime = 0.0f;

    // Legacy oscillation phases: global, branch 1 and 2, ripple/tumble/twitch of groups 1 and 2, frond.
    float m_afPhase[10] = {};

private:
    void WriteRestValues();
    void EvaluateLumberyard();
};
