#pragma once

#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class CNoiseGenerator;
class ZelMasterXMLInterface;
class ZelPropertyContainer;

// A numeric setting of generators and nodes that is evaluated per node: a base value scaled by a
// profile factor, varied by a random offset of size "variance" (uniform or gaussian, optionally
// made coherent by noise and pushed towards its extremes), with curves along the parent levels and
// along the structure. Its own value lives beside the plain property word, which it leaves alone.
class CSplineProperty : public ZelProperty
{
public:
    // The three option bytes as one word: the first byte in bits 0 to 7, the second in 8 to 15,
    // the third in 16 to 23.
    enum EOption : quint32
    {
        // First byte.
        kHasValue = 1u << 0,           // "Value" is written and read
        kVarianceInUse = 1u << 1,
        kParentCurvesInUse = 1u << 2,
        kProfileCurveInUse = 1u << 3,
        kEditorOption4 = 1u << 4,      // read only by the property editor
        kClampProfileFactor = 1u << 5, // the factor handed to Evaluate is clamped to [0, 1]
        kClampProfileValue = 1u << 6,  // EvaluateProfile is clamped to [0, 1]
        kHasEnableSwitch = 1u << 7,
        // Second byte.
        kEnableState = 1u << 8,
        kWholeNumber = 1u << 9,        // evaluation adds 0.5 so that truncation rounds
        kParentLevels = 1u << 10,      // parent curves are written and read, with the parent level
        kEditorOption11 = 1u << 11,
        kEditorOption12 = 1u << 12,
        kVarianceOff = 1u << 13,
        kEditorOption14 = 1u << 14,
        kHasEnabledCombo = 1u << 15,
        // Third byte.
        kTemplateOption16 = 1u << 16,  // copied with the property
        kTemplateOption19 = 1u << 19,  // copied with the property
        kParentCascadeApplied = 1u << 20,
        kRelative = 1u << 21,          // read by the generators
    };

    // What the property editor reads from the editor bits and from the owners' display bits.
    static constexpr quint32 kDistributionCurve = kEditorOption4;   // the profile is a distribution
    static constexpr quint32 kHighlightCurve = kEditorOption11;     // the pruning curve's colour
    static constexpr quint32 kLevelOfDetailCurve = kEditorOption12; // a mesh level-of-detail curve
    static constexpr quint32 kForceProperty = kEditorOption14;      // shows its force's name button
    static constexpr quint32 kParentClamp = kClampProfileFactor;
    static constexpr quint32 kProfileClamp = kClampProfileValue;
    static constexpr quint32 kCurveOnly = 1u << 18;   // neither value nor variance: the curve is all
    static constexpr quint32 kAlongParent = 1u << 22; // a position along the parent, drawn dashed
    static constexpr quint32 kWindCurve = 1u << 24;   // x is the wind strength; never saved

    // Distributions of the random offset; any other value gives none.
    static constexpr int kDistributionUniform = 0;
    static constexpr int kDistributionGaussian = 1;

    // Type Real, saved. The creator adds the property to its container.
    CSplineProperty(const QString& strName, ZelPropertyContainer* pContainer);
    CSplineProperty(const CSplineProperty&) = delete;
    // Curves, value, variance, enabled combo and enable state always; the bounds, noise settings
    // and option bits too unless the values-only switch is set. Distribution, force behaviour and
    // the relative bit stay.
    CSplineProperty& operator=(const CSplineProperty& other);
    ~CSplineProperty() override;

    bool IsSplineProperty() const override;

    // Process-wide: while set, assignment copies values and curves only.
    static void SetValuesOnlyCopy(bool bOn);
    static bool IsValuesOnlyCopy();

    // Evaluation (thread-safe; each caller passes its own random index, or null for no offset).
    float Evaluate(float fProfileFactor, float fNoiseX, float fNoiseY, float fNoiseOffset,
                   std::uint32_t* puRandomIndex, const CNoiseGenerator& noise) const;
    // 0 without a profile curve.
    float EvaluateProfile(float fX, const ZelBezierSpline* pSecond = nullptr) const;
    // Nothing without a profile curve.
    void SampleProfileCurve(unsigned int nCount, std::vector<float>& aOut, const ZelBezierSpline* pSecond = nullptr,
                            bool bInvert = false) const;
    // False without a profile curve.
    bool FindProfileCurvePoint(std::uint32_t& uRandomIndex, ZelBezierSpline::SPoint& out,
                               const ZelBezierSpline* pSecond = nullptr) const;

    // Curves. Parent curves are added on demand and never removed here.
    void SetParentCurveCount(int nCount);
    void EnsureParentCurve();
    // Safe from parallel evaluations: the curve is created once.
    void EnsureProfileCurve();
    // The first of the first nCount parent curves that is not constant one, else the first.
    ZelBezierSpline& FindEditableParentCurve(int& nIndex, int nCount);
    void SetParentCurve(const ZelBezierSpline& curve);
    void SetProfileCurve(const ZelBezierSpline& curve);
    std::vector<ZelBezierSpline>& GetParentCurves() { return m_aParentCurves; }
    const std::vector<ZelBezierSpline>& GetParentCurves() const { return m_aParentCurves; }
    // Null until first needed.
    ZelBezierSpline* GetProfileCurve() const { return m_pProfileCurve.load(std::memory_order_acquire); }
    // Scales every parent curve's deviation from 1 by the cascade, after the last parent curve.
    void ApplyParentCascade(float fCascade, bool bGenerationProperty);

    // Values. The setters commit only when the value changes.
    float GetBaseValue() const { return m_fValue; }
    using ZelProperty::SetValue;
    void SetValue(float fValue);
    float GetVariance() const { return m_fVariance; }
    void SetVariance(float fVariance);
    void SetValueRange(float fMinimum, float fMaximum);
    float GetValueMinimum() const { return m_fValueMinimum; }
    float GetValueMaximum() const { return m_fValueMaximum; }
    void SetVarianceRange(float fMinimum, float fMaximum);
    float GetVarianceMinimum() const { return m_fVarianceMinimum; }
    float GetVarianceMaximum() const { return m_fVarianceMaximum; }
    // Bits kHasMinimum and kHasMaximum for the value bounds.
    int GetClamp(float& fMinimum, float& fMaximum) const;

    int GetEnabledCombo() const { return m_nEnabledCombo; }
    void SetEnabledCombo(int nIndex);
    // 0: no coherent noise, 1: only coherent noise.
    float GetCohesion() const { return m_fCohesion; }
    void SetCohesion(float fCohesion) { m_fCohesion = fCohesion; }
    float GetCohesionScale() const { return m_fCohesionScale; }
    void SetCohesionScale(float fScale) { m_fCohesionScale = fScale; }
    float GetCohesionOffset() const { return m_fCohesionOffset; }
    void SetCohesionOffset(float fOffset) { m_fCohesionOffset = fOffset; }
    float GetOutliers() const { return m_fOutliers; }
    void SetOutliers(float fOutliers) { m_fOutliers = fOutliers; }
    // -1: none. Kept for the force code.
    int GetForceBehaviorId() const { return m_nForceBehaviorId; }
    void SetForceBehaviorId(int nId) { m_nForceBehaviorId = nId; }
    int GetDistribution() const { return m_nDistribution; }
    void SetDistribution(int nDistribution) { m_nDistribution = nDistribution; }

    bool HasOption(quint32 uOption) const { return (m_uOptions & uOption) != 0; }
    // Stores only; the caller commits with ValueChanged.
    void SetOption(quint32 uOption, bool bSet);
    quint32 GetOptions() const { return m_uOptions; }
    // Writes kParentCurvesInUse and kProfileCurveInUse, then commits.
    void SetEnableFlags(bool bParentCurves, bool bProfileCurve);

    // Commits an edit: clamps value and variance (not while a document loads), marks the
    // property and its container changed and asks for a redraw.
    void ValueChanged();

    // The property's values under the cursor element; ReadXml ends with ValueChanged.
    void ReadXml(ZelMasterXMLInterface& xml);
    void WriteXml(ZelMasterXMLInterface& xml) const;

private:
    float VarianceOffset(std::uint32_t& uRandomIndex, float fNoiseX, float fNoiseY, float fNoiseOffset,
                         const CNoiseGenerator& noise) const;
    void ReadParentCurves(ZelMasterXMLInterface& xml, int nParentLevel);
    // A number of the record (dDefault when missing): fKeep for one not finite, clamped into
    // [fMinimum, fMaximum], each refusal and clamp with a warning naming the property and the number.
    float ReadCheckedNumber(ZelMasterXMLInterface& xml, const char* szChild, const char* szWhat, double dDefault,
                            float fKeep, float fMinimum, float fMaximum) const;

    std::vector<ZelBezierSpline> m_aParentCurves;
    // Created once, possibly from a parallel evaluation, and owned until destruction.
    std::atomic<ZelBezierSpline*> m_pProfileCurve{nullptr};
    float m_fValue = 1.0f;
    float m_fVariance = 0.0f;
    float m_fValueMinimum;
    float m_fValueMaximum;
    float m_fVarianceMinimum;
    float m_fVarianceMaximum;
    int m_nEnabledCombo = 0;
    float m_fCohesion = 0.0f;
    float m_fCohesionScale = 1.0f;
    float m_fCohesionOffset = 0.0f;
    float m_fOutliers = 0.0f;
    int m_nForceBehaviorId = -1;
    int m_nDistribution = kDistributionUniform;
    quint32 m_uOptions = kHasValue | kParentLevels | kRelative;
};

// One curve under the cursor element: its control points, draw mode and drawn samples. Also used
// by the asset library for its curves. A curve with a point that is not finite keeps its shape,
// and points far outside the unit square are clamped, each with a warning naming strOwner.
void ReadCurveXml(ZelMasterXMLInterface& xml, ZelBezierSpline& curve, const QString& strOwner = QString());
void WriteCurveXml(ZelMasterXMLInterface& xml, const ZelBezierSpline& curve);
