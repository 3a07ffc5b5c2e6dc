/*
 * Runs a model's Lua rule script in a sandbox and turns the rules it declares into properties of
 * this object. SetScript loads the text, keeps the chunk in stack slot 1 and makes a declaring
 * run; later calls of RunScript run the same chunk against the present values. Each declaration
 * during a run finds or creates its property, notes it in m_setDeclared and returns its value to
 * the script. Undeclared rules are then deleted by SetScript but only disabled by a plain
 * RunScript. Update passes a changed rule on to the model.
 */
#include "model/rules/CRuleScript.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{
// Loaded into every state before any script; its functions are globals that scripts may use.
constexpr const char* kszPrelude = R"lua(-- Common functions used in rule scripts
function math.clamp(num, min, max)
    if num < min then
        return min
    elseif num > max then
        return max
    end
    return num
end

function math.saturate(num)
    if num < 0 then
        return 0
    elseif num > 1 then
        return 1
    end
    return num
end

function math.lerp(from, to, t)
    return from + (to - from) * math.saturate(t)
end

function math.round(num)
    return math.floor(num + 0.5)
end

function math.sign(num)
    if num > 0 then
        return 1
    elseif num < 0 then
        return -1
    end
    return 0
end

-- Each point is { x, y, tangent x, tangent y }.
function lerp_curve_to_linear(curve, start_value, end_value, percent)
    result = {}
    for k, point in pairs(curve) do
        x = point[1]
        value = math.lerp(start_value, end_value, x)
        y = math.lerp(point[2], value, percent)
        tx = math.lerp(point[3], 0, percent)
        ty = math.lerp(point[4], 0, percent)
        result[k] = { x, y, tx, ty }
    end
    return result
end

function lerp_curve_to_curve(a, b, percent)
    result = {}
    for k, point in pairs(a) do
        x = math.lerp(point[1], b[k][1], percent)
        y = math.lerp(point[2], b[k][2], percent)
        tx = math.lerp(point[3], b[k][3], percent)
        ty = math.lerp(point[4], b[k][4], percent)
        result[k] = { x, y, tx, ty }
    end
    return result
end
)lua";

bool StartsWithScriptLine(const std::string& strText)
{
    // "line N:" as the sandbox already writes its own stops.
    if (strText.compare(0, 5, "line ") != 0)
        return false;
    std::size_t i = 5;
    while (i < strText.size() && strText[i] >= '0' && strText[i] <= '9')
        ++i;
    return i > 5 && i < strText.size() && strText[i] == ':';
}
} // namespace

CRuleScript::CRuleScript(CTreeModel* pModel) : CArborvaneBaseObject(pModel), m_pModel(pModel)
{
    SetName(QStringLiteral("Rules"));
    m_sandbox.SetInstructionBudget(kuRunInstructionBudget);
    m_sandbox.SetMemoryLimit(kuMemoryLimit);
    if (!m_sandbox.Open())
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>The rule scripts cannot run: %s.\n",
                                m_sandbox.GetError().c_str());
        // The state pointer is not set on this path; SetScript and RunScript test it for null
        // before touching Lua.
        return;
    }
    m_pLuaState = m_sandbox.GetState();
    RegisterFunctions();
    m_sandbox.SetTimeLimit(kdRunSeconds);
    // Loading pushes either the chunk, which Call then runs, or an error text, which is popped.
    if (luaL_loadstring(m_pLuaState, kszPrelude) == LUA_OK)
        m_sandbox.Call(0, 0);
    else
        lua_pop(m_pLuaState, 1);
    // The stack must be empty here, because the script's chunk is expected in slot 1.
    lua_settop(m_pLuaState, 0);
}

CRuleScript::~CRuleScript()
{
    m_sandbox.Close();
    m_pLuaState = nullptr;
}

SGUID CRuleScript::GetClassId() const
{
    static const std::uint8_t s_auBytes[16] = {0x52, 0x75, 0x6c, 0x65, 0x53, 0x63, 0x72, 0x69,
                                               0x70, 0x74, 0x48, 0x6f, 0x73, 0x74, 0x01, 0x00};
    SGUID guid;
    std::memcpy(&guid, s_auBytes, sizeof(guid));
    return guid;
}

QString CRuleScript::GetTypeKey() const
{
    return QStringLiteral("RuleScript");
}

void CRuleScript::InsertMessage(const std::string& strText)
{
    // The console hears of each message once, not on every run of a dragged rule.
    const std::string strMessage = RewriteErrorText(strText);
    // The rewritten text is the key, so a repeat is dropped until SetScript clears the set. It is
    // printed through %s so that a percent sign in a message is not read as a format.
    if (m_setMessages.insert(strMessage).second)
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[rules] %s\n", strMessage.c_str());
}

std::string CRuleScript::RewriteErrorText(const std::string& strText)
{
    const std::string_view text(strText);
    const std::size_t nFirst = text.find(':');
    // Messages without a colon, such as the two that RunScript writes itself, pass unchanged.
    if (nFirst == std::string_view::npos)
        return strText;
    std::string strResult;
    strResult.reserve(text.size() + 8);
    if (StartsWithScriptLine(strText))
        strResult.append(text);
    else
        strResult.append("line ").append(text.substr(nFirst + 1));
    const std::size_t nColon = std::string_view(strResult).find(':');
    if (nColon != std::string_view::npos && nColon + 1 < strResult.size())
        strResult.insert(std::min(nColon + 2, strResult.size()), 1, ' ');
    return strResult;
}

void CRuleScript::SetScript(const std::string& strScript)
{
    // Stays set for the whole call, so each way out has to clear it again.
    m_bDeclaring = true;
    // Stored before anything can fail, so a script that does not load is still saved with the
    // document.
    m_strScript = strScript;
    // A new script may report a text that the previous one already reported.
    m_setMessages.clear();
    if (m_pLuaState == nullptr)
    {
        m_bDeclaring = false;
        return;
    }
    // Drops the previous chunk so that the new one lands in slot 1, where RunScript looks for it.
    lua_settop(m_pLuaState, 0);
    // Text chunks only: precompiled code is refused with Lua's own load error.
    if (luaL_loadbufferx(m_pLuaState, strScript.data(), strScript.size(), "", "t") != LUA_OK)
    {
        const char* szError = lua_tostring(m_pLuaState, -1);
        // The error text belongs to the Lua stack, so it has to be used before the stack is
        // cleared. Returning here also skips the deletion below, so a syntax error leaves the
        // existing rules and their values in place.
        InsertMessage(szError != nullptr ? szError : "the script could not be loaded");
        lua_settop(m_pLuaState, 0);
        m_bDeclaring = false;
        return;
    }
    // An index of 0 or more marks the declaring run: FinishDeclaration then puts the rules in
    // script order. At -1 it leaves the order alone.
    m_nDeclarationIndex = 0;
    RunScript();
    m_nDeclarationIndex = -1;

    // Works on a copy of the list, since DeleteProperty changes the container. A rule that the run
    // did not reach, for example after an error halfway, counts as undeclared too.
    std::vector<ZelProperty*> apProperties;
    GetProperties(apProperties, false);
    for (ZelProperty* pProperty : apProperties)
    {
        if (m_setDeclared.count(pProperty) == 0)
            DeleteProperty(pProperty);
    }
    m_bDeclaring = false;
}

void CRuleScript::RunScript()
{
    if (!m_bEnabled)
        return;
    // Cleared before the test for an empty script, so that SetScript with an empty text removes
    // all the rules it finds.
    m_setDeclared.clear();
    if (m_strScript.empty() || m_pLuaState == nullptr)
        return;
    // Makes Update return at once while the script is changing rules.
    m_bRunning = true;
    m_bPrintWarnings = true;

    // After a failed load there is no chunk, and calling nothing gives Lua's own error.
    if (lua_gettop(m_pLuaState) > 0)
        lua_pushvalue(m_pLuaState, 1);
    else
        lua_pushnil(m_pLuaState);
    // Each run gets its own time: a rule dragged for a minute is many runs, never one long one.
    m_sandbox.SetTimeLimit(kdRunSeconds);
    if (!m_sandbox.Call(0, 0))
        InsertMessage(m_sandbox.GetError());
    // Trims whatever the run left above slot 1 and keeps the loaded chunk there for the next run.
    lua_settop(m_pLuaState, std::min(lua_gettop(m_pLuaState), 1));
    RefreshEditedObjects();

    bool bSkipped = false;
    for (int i = 0; i < GetPropertyCount(); ++i)
    {
        ZelProperty* pProperty = GetProperty(i);
        const bool bDeclared = m_setDeclared.count(pProperty) != 0;
        // An undeclared rule is disabled, not deleted, so its value is still there if a later run
        // declares it again.
        pProperty->SetEnabled(bDeclared);
        bSkipped = bSkipped || !bDeclared;
    }
    // Not reported during the declaring run, because SetScript deletes the undeclared rules right
    // after it.
    if (bSkipped && m_nDeclarationIndex < 0)
        InsertMessage("Dynamically adding/removing rules is not supported.");
    // More declarations than distinct rules: a name was declared twice.
    if (m_nDeclarationIndex > std::int32_t(m_setDeclared.size()))
        InsertMessage("Duplicate rule names detected.");
    m_bRunning = false;

    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SchedulePropertyBarRedraw(bSkipped ? 100.0f : 2000.0f);
}

void CRuleScript::Reset()
{
    // Must come before SetScript: a disabled RunScript returns before it clears m_setDeclared, and
    // the old rules would count as declared and stay.
    m_bEnabled = true;
    SetScript(std::string());
}

void CRuleScript::Update()
{
    // A declaration writes to its property; without this test such a write could ask the model for
    // another run from inside the present one.
    if (m_bRunning || m_pModel == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    // Values read from a document or an undo step come with the effects they had: nothing replays.
    if (pApp != nullptr && pApp->IsLoading())
        return;
    // A file or undo snapshot being written reads the rules; the run waits until it is written.
    if (pApp != nullptr && pApp->IsDocumentSerializing())
    {
        m_bUpdateDeferred = true;
        return;
    }
    // An update that gets this far covers the deferred one as well, so the mark is dropped.
    m_bUpdateDeferred = false;
    // Pending work is cancelled before the model hears of the change, so that it does not carry on
    // with the old rule values.
    m_pModel->CancelPendingCompute();
    m_pModel->OnRuleScriptChanged();
    if (pApp != nullptr)
        pApp->RequestRedraw();
}

void CRuleScript::DeleteProperty(ZelProperty* pProperty)
{
    // Both sets hold bare pointers. Left in place, an entry could match a later property created
    // at the same address, which would then pass as declared or as a seed.
    m_setDeclared.erase(pProperty);
    m_setSeedRules.erase(pProperty);
    ++m_uRuleSetRevision;
    // The qualified call reaches the base class version; an unqualified one would call this method
    // again.
    ZelPropertyContainer::DeleteProperty(pProperty);
}

bool CRuleScript::IsRandomSeedProperty(ZelProperty* pProperty)
{
    return m_setSeedRules.count(pProperty) != 0;
}

void CRuleScript::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    xml.SetChildString("Script", m_strScript);
    xml.SetChildBool("Enabled", m_bEnabled);
}

void CRuleScript::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    const std::string strScript = xml.GetChildString("Script", "");
    // Read before SetScript, because the run inside it depends on the switch.
    m_bEnabled = xml.GetChildBool("Enabled", true);
    if (m_bEnabled)
    {
        SetScript(strScript);
        return;
    }
    // A disabled script is kept as text only: it is neither loaded nor run, and no rule is
    // deleted.
    m_strScript = strScript;
    m_setMessages.clear();
}

// ---- Rules ----

ZelProperty* CRuleScript::DeclareRule(const QString& strName, int nType, bool bCombo, bool& bCreated)
{
    bCreated = false;
    // On refusal the Declare methods return 0 or false, which a rule may also hold; this flag
    // tells the two cases apart.
    m_bDeclarationRefused = false;
    const QString strKey = QStringLiteral("Rules:") + strName;
    // A rule is found by its editor name, such as "Rules:Height", while the property itself is
    // created under the plain name "Height".
    ZelProperty* pProperty = FindPropertyByEditorName(strKey);
    // A combo keeps only an Integer with items; any Integer, a combo's too, serves rule_int and rule_seed.
    if (pProperty != nullptr && pProperty->GetType() == nType && (!bCombo || pProperty->HasEnumNames()))
        return pProperty;
    // A rule declared with another type starts afresh and its old value is lost. Deleting before
    // the limit is tested frees a place, so a rule can still be replaced when the count stands at
    // knMaxRules.
    if (pProperty != nullptr)
        DeleteProperty(pProperty);
    // Rules live outside the script's memory: a script that declares names without end must stop
    // long before they fill the program's.
    if (GetPropertyCount() >= knMaxRules)
    {
        m_bDeclarationRefused = true;
        return nullptr;
    }
    pProperty = CreateProperty(strName, nType, 1);
    if (pProperty == nullptr)
    {
        m_bDeclarationRefused = true;
        return nullptr;
    }
    pProperty->SetEditorName(strKey);
    // The revision moves on each creation and each deletion, so a changed number means a changed
    // set of rules, not a changed value.
    ++m_uRuleSetRevision;
    bCreated = true;
    return pProperty;
}

void CRuleScript::FinishDeclaration(ZelProperty* pProperty)
{
    if (m_nDeclarationIndex >= 0)
    {
        MoveProperty(pProperty, m_nDeclarationIndex);
        // The index counts declarations, while the set below holds each rule once. Declaring
        // "Height" twice gives 2 against 1, the difference that RunScript reports as a duplicate.
        ++m_nDeclarationIndex;
    }
    m_setDeclared.insert(pProperty);
}

float CRuleScript::DeclareRealRule(const QString& strName, float fDefault, float fMinimum, float fMaximum)
{
    bool bCreated = false;
    ZelProperty* pProperty = DeclareRule(strName, PT_REAL, false, bCreated);
    if (pProperty == nullptr)
        return 0.0f;
    // The default applies only to a new rule; on later runs the value set by the user stays. The
    // range is set every time, so a script may change its limits without losing the rule.
    if (bCreated)
        pProperty->SetReal(fDefault);
    pProperty->SetClamp(double(fMinimum), double(fMaximum));
    FinishDeclaration(pProperty);
    // The script receives the property's present value, not the default it passed.
    return float(pProperty->GetReal());
}

std::int32_t CRuleScript::DeclareIntegerRule(const QString& strName, std::int32_t nDefault, std::int32_t nMinimum,
                                             std::int32_t nMaximum, bool bSeed)
{
    bool bCreated = false;
    ZelProperty* pProperty = DeclareRule(strName, PT_INTEGER, false, bCreated);
    if (pProperty == nullptr)
        return 0;
    if (bCreated)
    {
        pProperty->SetInt(nDefault);
        // The mark belongs to this property object and goes with it in DeleteProperty.
        if (bSeed)
            m_setSeedRules.insert(pProperty);
    }
    pProperty->SetClamp(qint32(nMinimum), qint32(nMaximum));
    FinishDeclaration(pProperty);
    return pProperty->GetInt();
}

bool CRuleScript::DeclareBooleanRule(const QString& strName, bool bDefault)
{
    bool bCreated = false;
    ZelProperty* pProperty = DeclareRule(strName, PT_BOOLEAN, false, bCreated);
    if (pProperty == nullptr)
        return false;
    if (bCreated)
        pProperty->SetBool(bDefault);
    FinishDeclaration(pProperty);
    pProperty->Update();
    return pProperty->GetBool();
}

std::int32_t CRuleScript::DeclareComboRule(const QString& strName, const QStringList& astrItems,
                                           const QList<qint32>& anKeys)
{
    bool bCreated = false;
    ZelProperty* pProperty = DeclareRule(strName, PT_INTEGER, true, bCreated);
    if (pProperty == nullptr)
        return 0;
    // A new combo starts on its first key: with keys 10 and 20 it holds 10, and without keys it
    // holds 0.
    if (bCreated)
        pProperty->SetInt(anKeys.isEmpty() ? 0 : anKeys.front());
    // Set on every run, so the items may change while the chosen key stays. The names are also
    // what lets DeclareRule recognise the combo next time; without them it would be deleted and
    // created anew, losing the choice.
    pProperty->SetEnumeration(astrItems, anKeys);
    FinishDeclaration(pProperty);
    return pProperty->GetInt();
}
