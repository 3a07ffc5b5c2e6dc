#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/CLuaSandbox.h"
#include "framework/ZelPropertyContainer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class CSplineProperty;
class CTreeModel;
class ZelBezierSpline;
class ZelMasterXMLInterface;
class ZelProperty;
struct lua_State;

// The tree model's Lua rule script: the rules it declares are this object's properties, and every
// run re-applies the script's edits of the model's objects with the current rule values. The Lua
// state is a sandbox bounded in instructions, time and memory, so a downloaded tree's script can
// neither hang the program nor reach files.
class CRuleScript : public ZelPropertyContainer, public CArborvaneBaseObject
{
public:
    // A point of a curve given as a script table.
    struct SCurvePoint
    {
        float m_fX = 0.0f;
        float m_fY = 0.0f;
        float m_fTangentX = 0.0f;
        float m_fTangentY = 0.0f;
    };

    explicit CRuleScript(CTreeModel* pModel);
    ~CRuleScript() override;

    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    // Reruns the rules through the model after a rule value changed.
    void Update() override;
    // A deleted rule leaves the declared and seed sets, so that a later property at its address is
    // not taken for it.
    void DeleteProperty(ZelProperty* pProperty) override;
    bool IsRandomSeedProperty(ZelProperty* pProperty) override;

    // Stores and loads the text and runs it once to declare its rules; nothing of the model changes.
    void SetScript(const std::string& strScript);
    // Runs the loaded script with its effects, when the rules are enabled and there is a script.
    void RunScript();
    // Back to a new host's script, switch and rules, as for a document without a script.
    void Reset();

    const std::string& GetScript() const { return m_strScript; }
    const std::set<std::string>& GetMessages() const { return m_setMessages; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    bool IsRunning() const { return m_bRunning; }
    // A rule changed while a document was being written: Update is still due.
    bool IsUpdateDeferred() const { return m_bUpdateDeferred; }
    bool IsDeclaring() const { return m_bDeclaring; }
    // Moves whenever a rule property is created or deleted: a view bound to the rules' property
    // objects rebinds when it moved, since a run may replace a rule by one of another kind.
    std::uint32_t GetRuleSetRevision() const { return m_uRuleSetRevision; }
    // The last declaration made no rule: the script has declared as many as a host keeps.
    bool WasDeclarationRefused() const { return m_bDeclarationRefused; }
    // What a script may make the program hold outside the script's own memory.
    static constexpr int knMaxRules = 1000;
    static constexpr std::size_t knMaxCurvePoints = 1000;
    static constexpr std::size_t knMaxTextBytes = 65536;
    CTreeModel* GetModel() const { return m_pModel; }

    // Rule declarations: the rule's current value, clamped to its range.
    float DeclareRealRule(const QString& strName, float fDefault, float fMinimum, float fMaximum);
    std::int32_t DeclareIntegerRule(const QString& strName, std::int32_t nDefault, std::int32_t nMinimum,
                                    std::int32_t nMaximum, bool bSeed);
    bool DeclareBooleanRule(const QString& strName, bool bDefault);
    std::int32_t DeclareComboRule(const QString& strName, const QStringList& astrItems,
                                  const QList<qint32>& anKeys);

    // Scene functions.
    void SetSeason(float fValue);
    void SetVisible(const QString& strPattern, bool bVisible, bool bDescendants);
    void Randomize(const QString& strPattern, std::int32_t nSeed, bool bDescendants);

    // Property edits of the objects whose names match the pattern.
    bool FindObjects(const QString& strPattern, std::vector<ZelPropertyContainer*>& apObjects);
    void SetPropertyValue(const QString& strPattern, const QString& strKey, double dValue, const QString& strText);
    void SetPropertyVariance(const QString& strPattern, const QString& strKey, double dValue);
    void SetPropertyVarianceDistribution(const QString& strPattern, const QString& strKey, const QString& strStyle);
    void SetPropertyVarianceCohesion(const QString& strPattern, const QString& strKey, double dValue);
    void SetPropertyVarianceCohesionScale(const QString& strPattern, const QString& strKey, double dValue);
    void SetPropertyVarianceCohesionOffset(const QString& strPattern, const QString& strKey, double dValue);
    void SetPropertyEnable(const QString& strPattern, const QString& strKey, bool bValue);
    // Level -1 is the profile curve, 1 and up the parent curves.
    void SetPropertyCurvePoints(const QString& strPattern, const QString& strKey, std::int32_t nLevel,
                                const std::vector<SCurvePoint>& aPoints);
    void SetPropertyCurvePreset(const QString& strPattern, const QString& strKey, std::int32_t nLevel,
                                const QString& strPreset);
    void ApplyPropertyCurve(const QString& strPattern, const QString& strKey, std::int32_t nLevel,
                            const ZelBezierSpline& curve);
    void LerpGeneratorToGenerator(const QString& strTarget, const QString& strSource, const QString& strDestination,
                                  float fPercent);
    void LerpProperty(ZelProperty* pTarget, ZelProperty* pSource, ZelProperty* pDestination, float fPercent);

    // Prints "<warning>[rules] line N: text" while warnings are on.
    void Warn(const QString& strText);
    void SetPrintWarnings(bool bPrint) { m_bPrintWarnings = bPrint; }

    // "[]:N: text" and Lua's "chunk:N: text" become "line N:  text".
    static std::string RewriteErrorText(const std::string& strText);
    // The host registered in the state.
    static CRuleScript* GetRuleScript(lua_State* pState);
    // Raises "[]:N: usage" in the calling script; does not return.
    [[noreturn]] static void RaiseUsageError(lua_State* pState, const char* szUsage);
    // The current line of the script that called the running registered function.
    static int CallingLine(lua_State* pState);

    // Limits of one run of the script.
    static constexpr std::uint64_t kuRunInstructionBudget = 20'000'000;
    static constexpr std::size_t kuMemoryLimit = std::size_t(64) << 20;
    static constexpr double kdRunSeconds = 0.5;

private:
    // The steps that every declaring function shares: the kept or new property of the kind.
    ZelProperty* DeclareRule(const QString& strName, int nType, bool bCombo, bool& bCreated);
    void FinishDeclaration(ZelProperty* pProperty);
    // Records the object's state in the open undo step before the run first changes it.
    void RecordUndo(ZelPropertyContainer* pObject);
    // A cohesion field of every matched spline property, committed.
    void SetSplineField(const QString& strPattern, const QString& strKey, float fValue,
                        void (CSplineProperty::*pSet)(float));
    template <typename FEdit>
    void ForEachProperty(const QString& strPattern, const QString& strKey, FEdit edit);
    // Every object a script may edit; the flag is set for those found by their whole name only.
    void ForEachScriptObject(const std::function<void(ZelPropertyContainer*, bool)>& visit) const;
    // The run's edits are committed without being read back: each object they changed updates
    // once, so that the change reaches the model's next compute.
    void RefreshEditedObjects();
    void RegisterFunctions();
    void InsertMessage(const std::string& strText);

    CTreeModel* m_pModel = nullptr; // not owned
    CLuaSandbox m_sandbox;
    lua_State* m_pLuaState = nullptr; // the sandbox's
    std::string m_strScript;
    std::set<std::string> m_setMessages;
    std::set<ZelProperty*> m_setDeclared;
    std::set<ZelProperty*> m_setSeedRules;
    std::int32_t m_nDeclarationIndex = -1;
    bool m_bRunning = false;
    bool m_bDeclaring = false;
    bool m_bEnabled = true;
    bool m_bPrintWarnings = true;
    bool m_bDeclarationRefused = false;
    bool m_bUpdateDeferred = false;
    std::uint32_t m_uRuleSetRevision = 0;
};
