#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/ZelDisplayObject.h"
#include "scene/SSceneModel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class CSplineProperty;
class CTreeModel;
class IWindHost;
class ZelBezierSpline;
class ZelMasterXMLInterface;
class ZelProperty;
class ZelTexture;
struct SWindAnimationState;
struct SWindCommonParams;
struct SWindWizardChoices;

// The wind object of a tree model: every wind setting in one of four modes, turned into the
// model's wind evaluation state whenever a setting, the wind direction or the document changes.
class CFan : public ZelDisplayObject, public CArborvaneBaseObject
{
public:
    // "Settings:Mode".
    static constexpr std::int32_t knModeVfx = 0;
    static constexpr std::int32_t knModeGames = 1;
    static constexpr std::int32_t knModeLegacy = 2;
    static constexpr std::int32_t knModeLumberyard = 3;
    // "Presets:Style".
    static constexpr std::int32_t knStyleNoWind = 1;
    static constexpr std::int32_t knStylePalm = 8;
    static constexpr std::int32_t knStyleFastest = 32;
    static constexpr std::int32_t knStyleFast = 64;
    static constexpr std::int32_t knStyleBetter = 128;
    static constexpr std::int32_t knStyleBest = 256;

    // pHost is the owner seen from below; both may be null for a wind object on its own.
    CFan(CTreeModel* pOwner, IWindHost* pHost);
    ~CFan() override;

    // Framework operations
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    void Update() override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    QString GetPropertyDescription(ZelProperty* pProperty) override;
    // Which rows the property bar shows in the current mode; greys rows of switched-off groups.
    bool IsPropertyShown(ZelProperty* pProperty) override;
    // The rotation is the wind direction.
    void InvalidateTransform(bool bFromAncestor) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    // Selecting the wind object edits generators: the window leaves its manipulator modes.
    void SetSelected(bool bSelected) override;
    // Turns the blades with the wind and draws the fan picture in the view's corner.
    bool Supports3DRendering() const override;
    // A helper drawn in the view's corner: its unit box must not frame a small plant as a big one.
    bool CountsForBounds() const override;
    void Draw(int nLevel, bool bSkip, const SCameraView& view, bool bOverlayPass) override;
    void CreateDisplayResources() override;
    void ReleaseDisplayResources() override;
    // The fan picture in a square at the view's right edge, seen with the view's orientation.
    void DrawFanModel(const SCameraView& view);
    float GetBladeAngle() const { return m_fBladeAngle; }
    // Values written between these two stand as written: the update step is held back while they
    // go in (no style preset, no forced switches of the legacy kind) and its whole reaction runs
    // once at the end. File reads, undo, paste and the wizard write this way.
    void BeginBulkEdit();
    void FinishBulkEdit();

    // Settings
    std::int32_t GetMode();
    std::int32_t GetWindKind();
    // Ten "#define AV_WIND_SHADER_MODE_..." lines; the current kind's ends in 1.
    QString GetShaderDefines();
    float GetCurrentStrength();
    bool IsEnabled();
    bool IsGustingEnabled();
    float GetGustingFrequency();
    void SetGustingFrequency(float fFrequency);
    float GetGustingStrengthLow();
    void SetGustingStrengthLow(float fValue);
    float GetGustingStrengthHigh();
    void SetGustingStrengthHigh(float fValue);
    void GetLumberyardSettings(float& fDetailFrequency, float& fBranchAmplitude, float& fEdgesAmplitude,
                               float& fBending);
    void GetTreeHeightAndModelScale(float& fHeight, float& fScale);
    void UpgradeAlgorithmToMode();
    void Rescale(float fFactor);
    // Greys every "Rolling:" row for good; the viewport's shaders have no rolling wind.
    void HideRollingProperties();

    // Commands
    void CopySettings();
    bool CanPaste() const;
    // False, with a message and nothing changed, when the clipboard holds no wind object's record.
    bool Paste();
    void ToggleEnabled();
    void ToggleGusting();
    void DisableGusting();
    // Writes the Visual Effects curves as source lines into strFolder; false when it cannot.
    bool InternalUse(const QString& strFolder);
    // Selects the generators with a node on wind level nLevel (1 to 4); false when there is none.
    bool SelectGeneratorsOfWindLevel(int nLevel);

    // Wind wizard
    // The kind a leaf-placing generator's name suggests (SWindWizardChoices::EKind).
    static int SuggestWindWizardKind(const QString& strGeneratorName);
    // The rows the wizard asks about in the current mode, each with the kind its name suggests.
    void PrepareWindWizard(SWindWizardChoices& choices);
    // Applies the answers; false when the mode has no wizard (nothing changes then).
    bool RunWindWizard(const SWindWizardChoices& choices);
    // True while the wizard records its undo step: the on/off switch it turns on is left out of the
    // wind object's record, so that step keeps it beside the record.
    bool IsSwitchKeptByUndo() const { return m_bUndoKeepsSwitch; }
    bool IsPalmTreeSelected() const;
    bool IsGrassSelected() const;
    bool IsFernSelected() const;
    // Legacy mode
    void ApplyTreeTypePreset(const SWindWizardChoices& choices);
    void SetGeneratorWindWeights(const SWindWizardChoices& choices);
    void ApplyWizardLeafSettings(const SWindWizardChoices& choices);
    void ApplyLeafGroupPreset(float fLeafSize, int nDescription);
    void ApplyIndividualLeafGroupPreset(float fLeafSize, int nDescription);
    void ApplyGrassLeafPreset(float fLeafSize);
    void ApplySecondLeafGroupPreset(bool bPalm, bool bFlowersOnly, bool bFern, float fLeafSize);
    void SetWindCurveShape(CSplineProperty* pCurve, int nShape);
    // Games mode
    void WizardGamesShadeTree(const SWindWizardChoices& choices);
    void WizardGamesPineTree(const SWindWizardChoices& choices);
    void WizardGamesOrnamentalTree(const SWindWizardChoices& choices);
    void WizardGamesPalmTree(const SWindWizardChoices& choices);
    void WizardGamesBush(const SWindWizardChoices& choices);
    void WizardGamesFern(const SWindWizardChoices& choices);
    void WizardGamesSetGeneratorWind(const SWindWizardChoices& choices);
    void WizardGamesLeaves(const SWindWizardChoices& choices, const std::array<float, 4>& afLevelLengths);
    // Visual Effects mode
    void WizardVfxShadeTree(const SWindWizardChoices& choices);
    void WizardVfxPineTree(const SWindWizardChoices& choices);
    void WizardVfxOrnamentalTree(const SWindWizardChoices& choices);
    void WizardVfxPalmTree(const SWindWizardChoices& choices);
    void WizardVfxBush(const SWindWizardChoices& choices);
    void WizardVfxGrass(const SWindWizardChoices& choices);
    void WizardVfxFern(const SWindWizardChoices& choices);
    void WizardSetGeneratorWindWeights(const SWindWizardChoices& choices);
    void WizardVfxLeaves(const SWindWizardChoices& choices);

    // Presets
    void ResetToDefaults();
    void ResetVfxDefaults();
    void ResetGamesDefaults();
    void ApplyStylePreset();
    // The wizard's conditions: 0 "Breezy" to 4 "Stormy"; any other index changes no gust setting.
    void ApplyGustPreset(int nPreset);

    // Wind evaluation state
    void UpdateWindState(SWindAnimationState& state);
    void FillCommonWindParams(SWindCommonParams& common);
    void UpdateLegacyFeatures(SWindAnimationState& state, bool bForce);
    // True when the state had no wind before.
    bool ApplyToWindState(SWindAnimationState& state);

    IWindHost* GetHost() const { return m_pHost; }

private:
    void CreateWindProperties();
    void CreateVfxProperties();
    void CreateGamesProperties();
    void CreateLegacyProperties();

    // Lookups by key; null, 0 or false when the property is missing.
    ZelProperty* Find(const char* pKey) const;
    CSplineProperty* FindCurve(const QString& strKey) const;
    CSplineProperty* FindCurve(const char* pKey) const;
    float Real(const QString& strKey) const;
    float Real(const char* pKey) const;
    bool Bool(const QString& strKey) const;
    bool Bool(const char* pKey) const;
    std::int32_t Int(const QString& strKey) const;
    std::int32_t Int(const char* pKey) const;
    bool IsChanged(const char* pKey) const;
    void SetBoolValue(const QString& strKey, bool bValue);
    void SetIntValue(const QString& strKey, std::int32_t nValue);
    void SetRealValue(const QString& strKey, float fValue);
    void SetRealRange(const QString& strKey, float fValue, float fMinimum, float fMaximum);
    // Value (when given), then a copy of the template or a numbered preset as profile curve.
    void SetCurve(const QString& strKey, float fValue, const ZelBezierSpline& curve);
    void SetCurvePreset(const QString& strKey, int nPreset);
    void SetCurveEnabled(const QString& strKey, bool bEnabled);
    void SetCurveValue(const QString& strKey, float fValue);
    // Control points "x, y [dx, dy; h] / x, y / ...": a point without brackets has no handles.
    static ZelBezierSpline ParseWindCurve(const char* pPoints);
    // The curve first, then the base value.
    void SetCurveFirst(const QString& strKey, const char* pPoints, float fValue);
    // The base value first, then the curve.
    void SetValueFirst(const QString& strKey, float fValue, const char* pPoints);
    void SetValueAndPreset(const QString& strKey, float fValue, int nPreset);
    void SetCurvePoints(CSplineProperty* pCurve, const char* pPoints);
    void SetCurvePreset(CSplineProperty* pCurve, int nPreset);
    void SetCurveValue(CSplineProperty* pCurve, float fValue);

    // The default Visual Effects branch curves of block 0 (shared) to 4 (level 4), four each; the
    // ornamental tree preset of the wizard uses them too.
    static const char* const* GetVfxDefaultBranchCurves(int nBlock);
    // Wizard steps shared by the presets of a mode.
    void ApplyGamesPreset(int nModel, const SWindWizardChoices& choices);
    void ApplyVfxPreset(int nModel, const SWindWizardChoices& choices);
    // Thirteen values and curve codes in the order of the legacy leaf group rows.
    void ApplyLegacyLeafGroup(int nGroup, const float* pfValues, const int* pnCurves);
    // Shapes 1 to 7, 100 + a numbered preset, or 200 + one of the wizard's point lists.
    void ApplyLegacyCurve(CSplineProperty* pCurve, int nCode);

    // Visibility rules per mode.
    bool IsShownInVfxMode(ZelProperty* pProperty, const QString& strKey);
    bool IsShownInGamesMode(ZelProperty* pProperty, const QString& strKey);
    bool IsShownInLegacyMode(const QString& strKey, std::int32_t nStyle);
    // The five gust rows are greyed while gusting is off.
    void ApplyGustRowStates();

    IWindHost* m_pHost = nullptr; // not owned
    SSceneModel m_bodyModel;
    SSceneModel m_bladeModel;
    std::unique_ptr<ZelTexture> m_pFanTexture;
    bool m_bFanTextureTried = false;
    float m_fBladeAngle = 0.0f;
    float m_fLastBladeTime = 0.0f;
    bool m_bUpdateStateOnDraw = true;
    bool m_bSuppressActions = false;
    bool m_bUndoKeepsSwitch = false;
    bool m_bRollingDisabled = false;
    const SWindWizardChoices* m_pWizardChoices = nullptr; // while the wizard runs
    // The legacy kind whose feature switches were last forced. They are forced again only when the
    // kind changes, so that what the wizard or a loaded file set for this kind stands.
    std::int32_t m_nForcedLegacyKind = -1;

    ZelProperty* m_pEnabled = nullptr;   // "Settings:Enabled"
    ZelProperty* m_pMode = nullptr;      // "Settings:Mode"
    ZelProperty* m_pAlgorithm = nullptr; // "Settings:Algorithm"
    ZelProperty* m_pStyle = nullptr;     // "Presets:Style"
    ZelProperty* m_pStrength = nullptr;  // "Settings:Strength"
};
