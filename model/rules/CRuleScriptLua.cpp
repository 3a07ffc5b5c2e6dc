/*
 * Gives Lua scripts a set of global functions that declare rules, read the season and timeline,
 * and edit a model through a CRuleScript host. RegisterFunctions installs the functions in the
 * script's global table and stores the host pointer in the Lua registry, where GetRuleScript finds
 * it again on each call. A typical function checks its arguments, reads plain values off the Lua
 * stack, fetches the host, calls it inside RunGuarded and pushes a result if it has one. Bad
 * arguments and host failures both end in RaiseUsageError, which prefixes the script line and does
 * not return.
 */
#include "model/rules/CRuleScript.h"

#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <lua.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

// Lua errors unwind by longjmp, past C++ destructors: every function below checks its arguments
// and reads the stack before it makes any Qt object, and raises only after those are gone.

namespace
{
// These texts are string literals, so a pointer to one stays valid while a Lua error unwinds the
// stack. RaiseUsageError puts the line prefix in front, so none of them carries a position of its
// own.
constexpr const char* kszSeasonUsage = "season usage: <number> season()";
constexpr const char* kszSetSeasonUsage = "set_season usage: set_season(value<number>)";
constexpr const char* kszTimelineUsage = "timeline usage: <number> timeline()";
constexpr const char* kszTimelineFrameUsage = "timeline_frame usage: <number> timeline_frame()";
constexpr const char* kszRuleUsage =
    "rule usage: <number> rule(name<string>[, default<number>][, min<number>][, max<number>])";
constexpr const char* kszRuleIntUsage =
    "rule_int usage: <number> rule(name<string>[, default<number>][, min<number>][, max<number>])";
constexpr const char* kszRuleSeedUsage = "rule_seed usage: <number> rule(name<string>[, default<number>])";
constexpr const char* kszRuleCheckUsage = "rule_checkbox usage: <boolean> rule_checkbox(name<string>[, default<bool>])";
constexpr const char* kszRuleComboUsage =
    "rule_combo usage: index<integer> rule_combo(name<string>, items<table of strings>)";
constexpr const char* kszSetVisibleUsage =
    "set_visible usage: set_visible(name<string>, visible<bool>[, descendants<bool>])";
constexpr const char* kszRandomizeUsage =
    "randomize usage: randomize(generator_name<string>, seed<int>, descendants<bool>)";
constexpr const char* kszLogUsage = "log usage: log(print_to_console<bool>)";
constexpr const char* kszSetValueUsage =
    "set_property_value usage: set_property_value(object<string>, property<string>, value<any>)";
constexpr const char* kszSetVarianceUsage =
    "set_property_variance usage: set_property_variance(object<string>, property<string>, value<number>)";
constexpr const char* kszSetDistributionUsage =
    "set_property_variance_distribution usage: set_property_variance(object<string>, property<string>, "
    "style<string = 'Uniform' or 'Gaussian'>)";
constexpr const char* kszSetCohesionUsage = "set_property_variance_cohesion usage: "
                                            "set_property_variance_cohesion(object<string>, property<string>, value "
                                            "<number>)";
constexpr const char* kszSetCohesionScaleUsage =
    "set_property_variance_cohesion_scale usage: set_property_variance_cohesion_scale(object<string>, "
    "property<string>, value <number>)";
constexpr const char* kszSetCohesionOffsetUsage =
    "set_property_variance_cohesion_offset usage: set_property_variance_cohesion_offset(object<string>, "
    "property<string>, value <number>)";
constexpr const char* kszSetProfileUsage =
    "set_property_profile usage:\n"
    "    set_property_profile(object<string>, property<string>, preset<string>)\n"
    "    set_property_profile(object<string>, property<string>, curve<table of points { x, y[, tangent x][, tangent "
    "y] }>)";
constexpr const char* kszSetParentUsage =
    "set_property_parent usage:\n"
    "    set_property_parent(object<string>, property<string>, level<integer>, preset<string>)\n"
    "    set_property_parent(object<string>, property<string>, level<integer>, curve<table of points { x, y[, "
    "tangent x][, tangent y] }>)";
constexpr const char* kszSetEnableUsage =
    "set_property_enable usage: set_property_value(object<string>, property<string>, value<bool>)";
constexpr const char* kszLerpUsage =
    "lerp_generator_to_generator usage: lerp_generator_to_generator(target_generator_name<string>, "
    "source_generator_name<string>, destination_generator_name<string>, percent<float>)";
constexpr const char* kszTooManyRules = "a script may declare at most 1000 rules";
constexpr const char* kszTooManyPoints = "a curve may have at most 1000 points";
constexpr const char* kszTextTooLong = "a text value may hold at most 65536 bytes";
// The limits are written out as digits in the three messages above. Changing a constant in
// CRuleScript without rewriting its message stops the build here.
static_assert(CRuleScript::knMaxRules == 1000 && CRuleScript::knMaxCurvePoints == 1000 &&
              CRuleScript::knMaxTextBytes == 65536);
constexpr const char* kszInternalFailure = "the rule function failed: the program ran out of memory";

// This is 2^30 - 1. Used as a range of plus or minus this value, the span from minimum to maximum
// is 2147483646, which still fits a signed 32-bit integer.
constexpr std::int32_t knIntegerRuleLimit = 1073741823;

// Tests the exact type, because lua_isstring would also accept numbers. Text relies on this:
// lua_tolstring rewrites a number on the stack into a string, which allocates and can raise.
bool IsString(lua_State* pState, int nIndex)
{
    return lua_type(pState, nIndex) == LUA_TSTRING;
}

// Strict as well: nil, 0 and 1 are not booleans here, although Lua has its own idea of which
// values count as true.
bool IsBoolean(lua_State* pState, int nIndex)
{
    return lua_type(pState, nIndex) == LUA_TBOOLEAN;
}

// Looser than the two checks above: a string that Lua can convert also passes, so "12" is accepted
// where a number is expected and lua_tonumber later yields 12.
bool IsNumber(lua_State* pState, int nIndex)
{
    return lua_isnumber(pState, nIndex) != 0;
}

// Only for values known to be strings: no conversion, so nothing allocates or raises.
QString Text(lua_State* pState, int nIndex)
{
    std::size_t nLength = 0;
    const char* szText = lua_tolstring(pState, nIndex, &nLength);
    return QString::fromUtf8(szText, qsizetype(nLength));
}

// The default applies only when the argument is absent. A value that is present but has no exact
// integer form gives 0, not the default: with a default of 7, no argument gives 7, 3.0 gives 3,
// and 2.5 gives 0.
std::int32_t ToInt32(lua_State* pState, int nIndex, std::int32_t nDefault)
{
    if (lua_gettop(pState) < nIndex)
        return nDefault;
    int bInteger = 0;
    const lua_Integer nValue = lua_tointegerx(pState, nIndex, &bInteger);
    return bInteger != 0 ? std::int32_t(nValue) : 0;
}

// Halves away from zero, inside the range of a 32-bit integer.
std::int32_t RoundToInt32(double dValue)
{
    // NaN is the one value that differs from itself. It has to be caught first, because it would
    // fail both range tests below and reach the cast, where the conversion is undefined.
    if (!(dValue == dValue))
        return 0;
    // Rounding comes before the range tests, so a value such as 2147483646.7 rounds up to the
    // limit and is caught there. 2.5 becomes 3 and -2.5 becomes -3.
    const double dRounded = std::round(dValue);
    if (dRounded >= 2147483647.0)
        return 2147483647;
    // The lowest value is built by subtraction because 2147483648 does not fit an int, so the
    // negated literal would have a wider type.
    if (dRounded <= -2147483648.0)
        return std::int32_t(-2147483647 - 1);
    return std::int32_t(dRounded);
}

// Runs the host's part of a function, which makes Qt objects and may throw; a failure becomes the
// function's Lua error only after everything it made is gone.
template <typename FWork>
bool RunGuarded(FWork work)
{
    // The callable's locals and temporaries, such as the QStrings from Text, are destroyed before
    // this returns. The caller can therefore raise on false without skipping a destructor. The
    // callable itself must not raise a Lua error, since that would jump over those objects.
    try
    {
        work();
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// Every std::exception caught by RunGuarded ends in this one message; the exception's own text is
// dropped. Call it after RunGuarded has returned, not from inside the callable.
[[noreturn]] void RaiseFailure(lua_State* pState)
{
    CRuleScript::RaiseUsageError(pState, kszInternalFailure);
}

// Lua's own text of a number: integers plainly, floats with "%.14g" and ".0" when that looks whole.
void NumberText(lua_State* pState, int nIndex, char (&aText)[64])
{
    if (lua_isinteger(pState, nIndex))
    {
        std::snprintf(aText, sizeof(aText), "%lld", static_cast<long long>(lua_tointeger(pState, nIndex)));
        return;
    }
    std::snprintf(aText, sizeof(aText), "%.14g", double(lua_tonumber(pState, nIndex)));
    // Only digits and minus signs count as looking whole. 3.0 prints as "3" and becomes "3.0",
    // while 0.5 keeps its point, and 1e+20 and inf are left alone because of their other
    // characters.
    bool bLooksWhole = true;
    for (const char* p = aText; *p != '\0'; ++p)
    {
        if ((*p < '0' || *p > '9') && *p != '-')
            bLooksWhole = false;
    }
    if (bLooksWhole)
        std::snprintf(aText + std::strlen(aText), sizeof(aText) - std::strlen(aText), ".0");
}

// ---- Printing and rules ----

int LuaPrint(lua_State* pState)
{
    // Accepts any number and type of arguments, so there is no usage error. The line goes out in
    // pieces, with a space after each value: print("a", 2, nil) gives "[rules] a 2 <unknown> " and
    // a line end.
    ZelSysApp* pApp = ZelSysApp::Get();
    ZelSysApp::PrintMessage(pApp, "[rules] ");
    const int nArguments = lua_gettop(pState);
    for (int i = 1; i <= nArguments; ++i)
    {
        switch (lua_type(pState, i))
        {
        case LUA_TSTRING:
            ZelSysApp::PrintMessage(pApp, "%s ", lua_tostring(pState, i));
            break;
        case LUA_TNUMBER:
            // Integers and floats are told apart by Lua's subtype, not by value. Integers are
            // narrowed to 32 bits to match %d, and a float such as 2.0 shows as "2" under %g.
            if (lua_isinteger(pState, i))
                ZelSysApp::PrintMessage(pApp, "%d ", int(std::int32_t(lua_tointeger(pState, i))));
            else
                ZelSysApp::PrintMessage(pApp, "%g ", double(lua_tonumber(pState, i)));
            break;
        case LUA_TBOOLEAN:
            ZelSysApp::PrintMessage(pApp, "%s ", lua_toboolean(pState, i) ? "true" : "false");
            break;
        default:
            ZelSysApp::PrintMessage(pApp, "<unknown> ");
            break;
        }
    }
    ZelSysApp::PrintMessage(pApp, "\n");
    return 0;
}

// Shared by the numeric rule functions: a name, then optional numbers up to nMaximum arguments in
// all. An explicit nil counts as an argument and fails the number test, so a script cannot skip
// the default in order to give a minimum.
bool CheckRuleArguments(lua_State* pState, int nMaximum)
{
    const int nArguments = lua_gettop(pState);
    if (nArguments < 1 || nArguments > nMaximum || !IsString(pState, 1))
        return false;
    for (int i = 2; i <= nArguments; ++i)
    {
        if (!IsNumber(pState, i))
            return false;
    }
    return true;
}

// The numbers are narrowed to float on the way in and widened again on the way out. A rule holding
// 0.1 therefore reaches the script as about 0.100000001. Limits that are left out become the
// widest finite float range.
int LuaRule(lua_State* pState)
{
    if (!CheckRuleArguments(pState, 4))
        CRuleScript::RaiseUsageError(pState, kszRuleUsage);
    const int nArguments = lua_gettop(pState);
    const float fDefault = nArguments >= 2 ? float(lua_tonumber(pState, 2)) : 0.0f;
    const float fMinimum = nArguments >= 3 ? float(lua_tonumber(pState, 3)) : -FLT_MAX;
    const float fMaximum = nArguments >= 4 ? float(lua_tonumber(pState, 4)) : FLT_MAX;
    CRuleScript* pHost = CRuleScript::GetRuleScript(pState);
    float fValue = 0.0f;
    if (!RunGuarded([&] { fValue = pHost->DeclareRealRule(Text(pState, 1), fDefault, fMinimum, fMaximum); }))
        RaiseFailure(pState);
    // The host reports a refusal through its own state instead of the return value, so this must
    // be asked right after the declaration and before its value is pushed.
    if (pHost->WasDeclarationRefused())
        CRuleScript::RaiseUsageError(pState, kszTooManyRules);
    lua_pushnumber(pState, lua_Number(fValue));
    return 1;
}

// Common end of rule_int and rule_seed, which differ in their range and in bSeed. The caller must
// already have checked that argument 1 is a string. The result is pushed as a Lua integer, so the
// script sees 3 and not 3.0.
int DeclareInteger(lua_State* pState, std::int32_t nDefault, std::int32_t nMinimum, std::int32_t nMaximum, bool bSeed)
{
    CRuleScript* pHost = CRuleScript::GetRuleScript(pState);
    std::int32_t nValue = 0;
    if (!RunGuarded([&] { nValue = pHost->DeclareIntegerRule(Text(pState, 1), nDefault, nMinimum, nMaximum, bSeed); }))
        RaiseFailure(pState);
    if (pHost->WasDeclarationRefused())
        CRuleScript::RaiseUsageError(pState, kszTooManyRules);
    lua_pushinteger(pState, lua_Integer(nValue));
    return 1;
}

// The argument check lets fractions through, and ToInt32 then turns them into 0: rule_int("n",
// 2.5) declares a default of 0, while rule_int("n", 5) declares 5 with the widest allowed range.
int LuaRuleInt(lua_State* pState)
{
    if (!CheckRuleArguments(pState, 4))
        CRuleScript::RaiseUsageError(pState, kszRuleIntUsage);
    return DeclareInteger(pState, ToInt32(pState, 2, 0), ToInt32(pState, 3, -knIntegerRuleLimit),
                          ToInt32(pState, 4, knIntegerRuleLimit), false);
}

// The modulo keeps a drawn default between 0 and 29999. A default given by the script is passed on
// as it is, together with the range 0 to knIntegerRuleLimit.
int LuaRuleSeed(lua_State* pState)
{
    if (!CheckRuleArguments(pState, 2))
        CRuleScript::RaiseUsageError(pState, kszRuleSeedUsage);
    // Drawn on every call without a default; only a new rule keeps it.
    const std::int32_t nDefault =
        lua_gettop(pState) >= 2 ? ToInt32(pState, 2, 0) : std::int32_t(ZelNextRandomValue() % 30000u);
    return DeclareInteger(pState, nDefault, 0, knIntegerRuleLimit, true);
}

// The type of argument 2 is tested only when it is present, so an explicit nil is an error and not
// a request for the default, which is false.
int LuaRuleCheck(lua_State* pState)
{
    const int nArguments = lua_gettop(pState);
    if (nArguments < 1 || nArguments > 2 || !IsString(pState, 1) || (nArguments == 2 && !IsBoolean(pState, 2)))
        CRuleScript::RaiseUsageError(pState, kszRuleCheckUsage);
    const bool bDefault = nArguments == 2 && lua_toboolean(pState, 2) != 0;
    CRuleScript* pHost = CRuleScript::GetRuleScript(pState);
    bool bValue = false;
    if (!RunGuarded([&] { bValue = pHost->DeclareBooleanRule(Text(pState, 1), bDefault); }))
        RaiseFailure(pState);
    if (pHost->WasDeclarationRefused())
        CRuleScript::RaiseUsageError(pState, kszTooManyRules);
    lua_pushboolean(pState, bValue ? 1 : 0);
    return 1;
}

int LuaRuleCombo(lua_State* pState)
{
    if (lua_gettop(pState) != 2 || !IsString(pState, 1) || lua_type(pState, 2) != LUA_TTABLE)
        CRuleScript::RaiseUsageError(pState, kszRuleComboUsage);
    // Every key is checked before anything is collected.
    lua_pushnil(pState);
    // lua_next takes the key from the top of the stack and pushes the next key and value. Each
    // round must remove the value and leave the key, or the walk loses its place. Any non-integer
    // key, such as a string, refuses the whole table.
    while (lua_next(pState, 2) != 0)
    {
        if (!lua_isinteger(pState, -2))
        {
            lua_pop(pState, 2);
            CRuleScript::RaiseUsageError(pState, kszRuleComboUsage);
        }
        lua_pop(pState, 1);
    }
    CRuleScript* pHost = CRuleScript::GetRuleScript(pState);
    std::int32_t nValue = 0;
    // The second walk fills two parallel lists, so the item at a position belongs to the key at
    // the same position. {"Oak", 2, 0.5, true} gives the texts "Oak", "2", "0.5" and "<unknown>"
    // with the keys 1 to 4. The items follow the order in which lua_next yields them; nothing
    // sorts them here.
    const bool bDone = RunGuarded([&] {
        QStringList astrItems;
        QList<qint32> anKeys;
        lua_pushnil(pState);
        while (lua_next(pState, 2) != 0)
        {
            anKeys.push_back(qint32(lua_tointeger(pState, -2)));
            if (lua_type(pState, -1) == LUA_TSTRING)
            {
                astrItems.push_back(Text(pState, -1));
            }
            else if (lua_type(pState, -1) == LUA_TNUMBER)
            {
                // The text is formatted into a local buffer because lua_tolstring on a number
                // allocates inside Lua. An error raised there would jump past the two Qt lists.
                char aText[64];
                NumberText(pState, -1, aText);
                astrItems.push_back(QString::fromLatin1(aText));
            }
            else
            {
                astrItems.push_back(QStringLiteral("<unknown>"));
            }
            lua_pop(pState, 1);
        }
        nValue = pHost->DeclareComboRule(Text(pState, 1), astrItems, anKeys);
    });
    if (!bDone)
        RaiseFailure(pState);
    if (pHost->WasDeclarationRefused())
        CRuleScript::RaiseUsageError(pState, kszTooManyRules);
    lua_pushinteger(pState, lua_Integer(nValue));
    return 1;
}

// ---- Season, timeline and scene ----

const STimelineData* Timeline(lua_State* pState)
{
    // Gives nullptr when the host has no model, and the callers turn that into 0 instead of an
    // error. The pointer refers to the model's own data and is used within the same call.
    CTreeModel* pModel = CRuleScript::GetRuleScript(pState)->GetModel();
    return pModel != nullptr ? &pModel->GetTimelineData() : nullptr;
}

int LuaSeason(lua_State* pState)
{
    if (lua_gettop(pState) != 0)
        CRuleScript::RaiseUsageError(pState, kszSeasonUsage);
    const STimelineData* pTimeline = Timeline(pState);
    lua_pushnumber(pState, pTimeline != nullptr ? lua_Number(pTimeline->m_fSeason) : 0.0);
    return 1;
}

int LuaSetSeason(lua_State* pState)
{
    if (lua_gettop(pState) != 1 || !IsNumber(pState, 1))
        CRuleScript::RaiseUsageError(pState, kszSetSeasonUsage);
    const float fValue = float(lua_tonumber(pState, 1));
    CRuleScript* pHost = CRuleScript::GetRuleScript(pState);
    if (!RunGuarded([&] { pHost->SetSeason(fValue); }))
        RaiseFailure(pState);
    return 0;
}

// The current frame, alone or as a fraction of the frame count; 0 without frames.
int PushTimeline(lua_State* pState, const char* szUsage, bool bFraction)
{
    if (lua_gettop(pState) != 0)
        CRuleScript::RaiseUsageError(pState, szUsage);
    const STimelineData* pTimeline = Timeline(pState);
    double dValue = 0.0;
    // The test also guards the division below. With frame 30 of 120, timeline() gives 0.25 and
    // timeline_frame() gives 30. With an end frame of 0 both give 0, whatever the current frame
    // is.
    if (pTimeline != nullptr && pTimeline->m_uiEndFrame != 0)
        dValue = bFraction ? double(float(pTimeline->m_uiCurrentFrame) / float(pTimeline->m_uiEndFrame))
                           : double(pTimeline->m_uiCurrentFrame);
    lua_pushnumber(pState, lua_Number(dValue));
    return 1;
}

int LuaTimeline(lua_State* pState)
{
    return PushTimeline(pState, kszTimelineUsage, true);
}

int LuaTimelineFrame(lua_State* pState)
{
    return PushTimeline(pState, kszTimelineFrameUsage, false);
}

int LuaSetVisible(lua_State* pState)
{
    const int nArguments = lua_gettop(pState);
    // The number of arguments is checked first, so index 3 is looked at only when it exists.
    // Leaving it out means the descendants are not included.
    if (nArguments < 2 || nArguments > 3 || !IsString(pState, 1) || !IsBoolean(pState, 2) ||
        (nArguments == 3 && !IsBoolean(pState, 3)))
        CRuleScript::RaiseUsageError(pState, kszSetVisibleUsage);
    const bool bVisible = lua_toboolean(pState, 2) != 0;
    const bool bDescendants = nArguments == 3 && lua_toboolean(pState, 3) != 0;
    CRuleScript* pHost = CRuleScript::GetRuleScript(pState);
    if (!RunGuarded([&] { pHost->SetVisible(Text(pState, 1), bVisible, bDescendants); }))
        RaiseFailure(pState);
    return 0;
}

int LuaRandomize(lua_State* pState)
{
    if (lua_gettop(pState) != 3 || !IsString(pState, 1) || !IsNumber(pState, 2) || !IsBoolean(pState, 3))
        CRuleScript::RaiseUsageError(pState, kszRandomizeUsage);
    // The seed is rounded and clamped, unlike the integer arguments of the rule functions: 2.5
    // becomes 3 here, where ToInt32 would give 0.
    const std::int32_t nSeed = RoundToInt32(double(lua_tonumber(pState, 2)));
    const bool bDescendants = lua_toboolean(pState, 3) != 0;
    CRuleScript* pHost = CRuleScript::GetRuleScript(pState);
    if (!RunGuarded([&] { pHost->Randomize(Text(pState, 1), nSeed, bDescendants); }))
        RaiseFailure(pState);
    return 0;
}

int LuaLog(lua_State* pState)
{
    // Needs no RunGuarded, because nothing in this function makes a Qt object. LuaPrint does not
    // consult this setting.
    if (lua_gettop(pState) != 1 || !IsBoolean(pState, 1))
        CRuleScript::RaiseUsageError(pState, kszLogUsage);
    CRuleScript::GetRuleScript(pState)->SetPrintWarnings(lua_toboolean(pState, 1) != 0);
    return 0;
}

// ---- Property edits ----

bool CheckObjectAndKey(lua_State* pState, int nArguments)
{
    // The count must match exactly, so surplus arguments are refused too. Callers can then read
    // any index up to nArguments without testing for its presence.
    return lua_gettop(pState) == nArguments && IsString(pState, 1) && IsString(pState, 2);
}

// The number a value stands for: its number, 1 for true, 0 for anything else.
double NumberValue(lua_State* pState, int nIndex)
{
    // Numbers are tried first, so a numeric string counts by its value: "12" gives 12, "abc" gives
    // 0 and true gives 1.
    if (IsNumber(pState, nIndex))
        return double(lua_tonumber(pState, nIndex));
    return IsBoolean(pState, nIndex) && lua_toboolean(pState, nIndex) ? 1.0 : 0.0;
}

int LuaSetPropertyValue(lua_State* pState)
{
    if (!CheckObjectAndKey(pState, 3) || lua_isnil(pState, 3))
        CRuleScript::RaiseUsageError(pState, kszSetValueUsage);
    const double dValue = NumberValue(pState, 3);
    // A number's text is made here, where a failing allocation may still raise.
    const int nType = lua_type(pState, 3);
    // For a number, lua_tolstring replaces argument 3 on the stack with its text, which is why
    // dValue is read beforehand. The pointer stays valid because the string remains on the stack
    // until the function returns. nLength counts bytes, not characters.
    std::size_t nLength = 0;
    const char* szText = nType == LUA_TSTRING || nType == LUA_TNUMBER ? lua_tolstring(pState, 3, &nLength) : nullptr;
    // Every matched property keeps its own copy of the text.
    if (nLength > CRuleScript::knMaxTextBytes)
        CRuleScript::RaiseUsageError(pState, kszTextTooLong);
    CRuleScript* pHost = CRuleScript::GetRuleScript(pState);
    if (!RunGuarded([&] {
            const QString strText = szText != nullptr ? QString::fromUtf8(szText, qsizetype(nLength)) : QString();
            pHost->SetPropertyValue(Text(pState, 1), Text(pState, 2), dValue, strText);
        }))
        RaiseFailure(pState);
    return 0;
}

// Uses NumberValue, so true sets 1 and false sets 0, in contrast to the cohesion setters below.
int LuaSetPropertyVariance(lua_State* pState)
{
    if (!CheckObjectAndKey(pState, 3) || lua_isnil(pState, 3))
        CRuleScript::RaiseUsageError(pState, kszSetVarianceUsage);
    const double dValue = NumberValue(pState, 3);
    CRuleScript* pHost = CRuleScript::GetRuleScript(pState);
    if (!RunGuarded([&] { pHost->SetPropertyVariance(Text(pState, 1), Text(pState, 2), dValue); }))
        RaiseFailure(pState);
    return 0;
}

// Checks only that the style is a string. Its spelling is not compared with the names in the usage
// text here; the host receives it unchanged.
int LuaSetPropertyVarianceDistribution(lua_State* pState)
{
    if (!CheckObjectAndKey(pState, 3) || !IsString(pState, 3))
        CRuleScript::RaiseUsageError(pState, kszSetDistributionUsage);
    CRuleScript* pHost = CRuleScript::GetRuleScript(pState);
    if (!RunGuarded([&] { pHost->SetPropertyVarianceDistribution(Text(pState, 1), Text(pState, 2), Text(pState, 3)); }))
        RaiseFailure(pState);
    return 0;
}

// The host setter is a template argument, so the three cohesion functions share one body and
// differ only in the setter and the usage text. A new setter with the same signature needs just a
// thin wrapper like those below.
template <void (CRuleScript::*pSet)(const QString&, const QString&, double)>
int SetCohesionField(lua_State* pState, const char* szUsage)
{
    if (!CheckObjectAndKey(pState, 3) || lua_isnil(pState, 3))
        CRuleScript::RaiseUsageError(pState, szUsage);
    // Only numbers count here; booleans give 0.
    const double dValue = double(lua_tonumberx(pState, 3, nullptr));
    CRuleScript* pHost = CRuleScript::GetRuleScript(pState);
    if (!RunGuarded([&] { (pHost->*pSet)(Text(pState, 1), Text(pState, 2), dValue); }))
        RaiseFailure(pState);
    return 0;
}

int LuaSetPropertyVarianceCohesion(lua_State* pState)
{
    return SetCohesionField<&CRuleScript::SetPropertyVarianceCohesion>(pState, kszSetCohesionUsage);
}

int LuaSetPropertyVarianceCohesionScale(lua_State* pState)
{
    return SetCohesionField<&CRuleScript::SetPropertyVarianceCohesionScale>(pState, kszSetCohesionScaleUsage);
}

int LuaSetPropertyVarianceCohesionOffset(lua_State* pState)
{
    return SetCohesionField<&CRuleScript::SetPropertyVarianceCohesionOffset>(pState, kszSetCohesionOffsetUsage);
}

// The points of a curve table: every value that is a table gives the numbers of its first four values.
void ReadCurvePoints(lua_State* pState, int nIndex, std::vector<CRuleScript::SCurvePoint>& aPoints)
{
    // nIndex must be an absolute stack index, since the keys and values pushed here would shift a
    // relative one. Values that are not tables are skipped, and an empty curve table leaves
    // aPoints empty.
    lua_pushnil(pState);
    while (lua_next(pState, nIndex) != 0)
    {
        // Points under keys outside the sequence are not counted in advance.
        if (aPoints.size() >= CRuleScript::knMaxCurvePoints)
        {
            // Leaving the loop early means lua_next has not removed the key, so both value and key
            // are popped to balance the stack. The points read so far are kept, and the rest are
            // dropped without an error.
            lua_pop(pState, 2);
            break;
        }
        if (lua_type(pState, -1) == LUA_TTABLE)
        {
            // Places that are not filled stay 0: {0.5, 1} gives x 0.5, y 1 and both tangents 0. A
            // value that is not a number also gives 0 but still takes its place, so the values
            // after it do not move up.
            float afValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            const int nPoint = lua_gettop(pState);
            int nCount = 0;
            lua_pushnil(pState);
            while (lua_next(pState, nPoint) != 0)
            {
                afValues[nCount] = float(lua_tonumberx(pState, -1, nullptr));
                lua_pop(pState, 1);
                if (++nCount == 4)
                {
                    // The value is already popped; this removes the key that lua_next would have
                    // consumed on the next round. Without it the outer loop would pop the wrong
                    // entry and continue from the wrong key.
                    lua_pop(pState, 1);
                    break;
                }
            }
            aPoints.push_back({afValues[0], afValues[1], afValues[2], afValues[3]});
        }
        lua_pop(pState, 1);
    }
}

// nLevel selects the target: -1 is the profile curve, and 0 or more is a parent level. Callers
// must have checked that arguments 1 and 2 are strings and that the curve argument is a string or
// a table.
int ApplyCurve(lua_State* pState, int nCurveIndex, std::int32_t nLevel)
{
    CRuleScript* pHost = CRuleScript::GetRuleScript(pState);
    // lua_rawlen ignores metamethods, so measuring runs no script code. A sequence of 1000 points
    // passes and 1001 raises an error. Points under string keys are not part of this length, so
    // the cap in ReadCurvePoints handles them.
    const bool bTable = lua_type(pState, nCurveIndex) == LUA_TTABLE;
    // Every matched property keeps its own copy of the curve.
    if (bTable && lua_rawlen(pState, nCurveIndex) > CRuleScript::knMaxCurvePoints)
        CRuleScript::RaiseUsageError(pState, kszTooManyPoints);
    if (!RunGuarded([&] {
            if (bTable)
            {
                std::vector<CRuleScript::SCurvePoint> aPoints;
                ReadCurvePoints(pState, nCurveIndex, aPoints);
                pHost->SetPropertyCurvePoints(Text(pState, 1), Text(pState, 2), nLevel, aPoints);
            }
            else
            {
                pHost->SetPropertyCurvePreset(Text(pState, 1), Text(pState, 2), nLevel, Text(pState, nCurveIndex));
            }
        }))
        RaiseFailure(pState);
    return 0;
}

bool IsCurveArgument(lua_State* pState, int nIndex)
{
    return IsString(pState, nIndex) || lua_type(pState, nIndex) == LUA_TTABLE;
}

int LuaSetPropertyProfile(lua_State* pState)
{
    if (!CheckObjectAndKey(pState, 3) || !IsCurveArgument(pState, 3))
        CRuleScript::RaiseUsageError(pState, kszSetProfileUsage);
    return ApplyCurve(pState, 3, -1);
}

int LuaSetPropertyParent(lua_State* pState)
{
    // The level may be any number and is rounded first: 2.5 addresses level 3, while -1 and 0.2
    // both end up as 0.
    if (!CheckObjectAndKey(pState, 4) || !IsNumber(pState, 3) || !IsCurveArgument(pState, 4))
        CRuleScript::RaiseUsageError(pState, kszSetParentUsage);
    // Below 1 every level is refused alike; -1 would name the profile curve.
    return ApplyCurve(pState, 4, std::max(RoundToInt32(double(lua_tonumber(pState, 3))), std::int32_t(0)));
}

int LuaSetPropertyEnable(lua_State* pState)
{
    if (!CheckObjectAndKey(pState, 3) || !IsBoolean(pState, 3))
        CRuleScript::RaiseUsageError(pState, kszSetEnableUsage);
    const bool bValue = lua_toboolean(pState, 3) != 0;
    CRuleScript* pHost = CRuleScript::GetRuleScript(pState);
    if (!RunGuarded([&] { pHost->SetPropertyEnable(Text(pState, 1), Text(pState, 2), bValue); }))
        RaiseFailure(pState);
    return 0;
}

int LuaLerpGeneratorToGenerator(lua_State* pState)
{
    if (lua_gettop(pState) != 4 || !IsString(pState, 1) || !IsString(pState, 2) || !IsString(pState, 3) ||
        !IsNumber(pState, 4))
        CRuleScript::RaiseUsageError(pState, kszLerpUsage);
    // The percentage is narrowed to float and passed on without a range check here.
    const float fPercent = float(lua_tonumber(pState, 4));
    CRuleScript* pHost = CRuleScript::GetRuleScript(pState);
    if (!RunGuarded([&] {
            pHost->LerpGeneratorToGenerator(Text(pState, 1), Text(pState, 2), Text(pState, 3), fPercent);
        }))
        RaiseFailure(pState);
    return 0;
}

// In registration order.
const luaL_Reg kaFunctions[] = {
    {"print", LuaPrint},
    {"rule", LuaRule},
    {"rule_int", LuaRuleInt},
    {"rule_check", LuaRuleCheck},
    {"rule_combo", LuaRuleCombo},
    {"rule_seed", LuaRuleSeed},
    {"season", LuaSeason},
    {"set_season", LuaSetSeason},
    {"timeline", LuaTimeline},
    {"timeline_frame", LuaTimelineFrame},
    {"set_visible", LuaSetVisible},
    {"set_property_value", LuaSetPropertyValue},
    {"set_property_variance", LuaSetPropertyVariance},
    {"set_property_variance_distribution", LuaSetPropertyVarianceDistribution},
    {"set_property_variance_cohesion", LuaSetPropertyVarianceCohesion},
    {"set_property_variance_cohesion_scale", LuaSetPropertyVarianceCohesionScale},
    {"set_property_variance_cohesion_offset", LuaSetPropertyVarianceCohesionOffset},
    {"set_property_profile", LuaSetPropertyProfile},
    {"set_property_parent", LuaSetPropertyParent},
    {"set_property_enable", LuaSetPropertyEnable},
    {"randomize", LuaRandomize},
    {"lerp_generator_to_generator", LuaLerpGeneratorToGenerator},
    {"log", LuaLog},
    {nullptr, nullptr},
};
} // namespace

void CRuleScript::RegisterFunctions()
{
    // The _G global is set up by Lua's base library, so that library must be open before this
    // runs. Otherwise there is no table here for luaL_setfuncs to fill.
    lua_getglobal(m_pLuaState, "_G");
    luaL_setfuncs(m_pLuaState, kaFunctions, 0);
    lua_pop(m_pLuaState, 1);
    // Light userdata is a bare pointer: Lua neither owns nor frees the host. The host must
    // therefore outlive every script call made through this state.
    lua_pushlightuserdata(m_pLuaState, this);
    lua_setfield(m_pLuaState, LUA_REGISTRYINDEX, "CRuleScript");
    lua_pushlightuserdata(m_pLuaState, this);
    lua_setglobal(m_pLuaState, "CRuleScript");
}

// The push and pop cancel out, so callers' argument indexes stay valid. Coroutines share the
// registry with their main state, so the lookup also works from inside one. The result is null if
// RegisterFunctions has not run. Looking up the field can raise, so callers do it before making Qt
// objects.
CRuleScript* CRuleScript::GetRuleScript(lua_State* pState)
{
    // The registry's copy: a script may overwrite the global, never this one.
    lua_getfield(pState, LUA_REGISTRYINDEX, "CRuleScript");
    auto* pHost = static_cast<CRuleScript*>(lua_touserdata(pState, -1));
    lua_pop(pState, 1);
    return pHost;
}

// Level 0 is the running C function, so level 1 is whatever called it, normally the script. The
// result is -1 when there is no such caller or when it has no line information, as with a C
// function.
int CRuleScript::CallingLine(lua_State* pState)
{
    lua_Debug debug;
    if (pState != nullptr && lua_getstack(pState, 1, &debug) != 0 && lua_getinfo(pState, "nSl", &debug) != 0)
        return debug.currentline;
    return -1;
}

// Builds a message such as "[]:12: season usage: <number> season()". The text is copied into a Lua
// string before the jump. No caller may hold an object with a destructor at this point, because
// its cleanup would be skipped.
void CRuleScript::RaiseUsageError(lua_State* pState, const char* szUsage)
{
    lua_pushfstring(pState, "[]:%d: %s", CallingLine(pState), szUsage);
    lua_error(pState);
    // lua_error does not return; this keeps the compiler's promise.
    std::terminate();
}

void CRuleScript::Warn(const QString& strText)
{
    if (!m_bPrintWarnings)
        return;
    // The temporary from toUtf8 lives until the end of the full expression, so its pointer is
    // valid throughout the call. The text goes in as an argument and not as the format, so percent
    // signs in an object name print as they are.
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[rules] line %d: %s\n", CallingLine(m_pLuaState),
                            strText.toUtf8().constData());
}
