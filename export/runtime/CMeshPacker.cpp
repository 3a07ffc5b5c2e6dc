/*
 * Runs the user's Lua script once per vertex and collects what it sets in an SPackedData record.
 * Open wraps the script into a chunk, registers the C functions and runs the chunk, which defines
 * process_vertex; PackVertices then calls that function vertex by vertex, unless a record packed
 * ahead is waiting. The C functions are static and find the record through the SCall that their
 * interpreter holds as its owner. A Lua error leaves them without running destructors, so they
 * check and charge before they grow the record.
 */
#include "export/runtime/CMeshPacker.h"

#include "export/runtime/PackerScripts.h"
#include "export/runtime/SPackedData.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/SGeometryNode.h"

#include <QFile>
#include <QString>

#include <lua.hpp>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>

namespace
{
// Every argument from the first is a number or a text that reads as one.
bool AreNumbers(lua_State* L, int nFirst, int nLast)
{
    // Lua also accepts text that converts, so "10" passes and "ten" does not.
    for (int i = nFirst; i <= nLast; ++i)
        if (lua_isnumber(L, i) == 0)
            return false;
    return true;
}
} // namespace

namespace
{
// The two overloads let SetOf treat both kinds of set alike: a colour set keeps its values beside
// flags, a texture-coordinate set is the bare array.
std::vector<std::array<float, 4>>& ValuesOf(SPackedColorSet& set)
{
    return set.m_aValues;
}

std::vector<std::array<float, 2>>& ValuesOf(std::vector<std::array<float, 2>>& aValues)
{
    return aValues;
}
} // namespace

template <class TSet>
TSet& CMeshPacker::SetOf(lua_State* L, std::map<std::string, TSet>& mapSets, std::vector<std::string>& astrNames,
                         std::size_t uVertices, const char* szTooMany)
{
    std::size_t uName = 0;
    // Taken with its length, so a name with a zero byte inside stays distinct. A number is
    // converted to text, so 1 and "1" name the same set.
    const char* szName = lua_tolstring(L, 1, &uName);
    // Raising leaves this frame without destructors, so no text may be alive while it can happen.
    if (mapSets.find(std::string(szName, uName)) == mapSets.end())
    {
        // Tested for new names alone: the 33rd different name raises, while a name already in use
        // still passes.
        if (mapSets.size() >= kuMaxSets)
            RaiseUsage(L, szTooMany);
        using TValues = std::remove_reference_t<decltype(ValuesOf(std::declval<TSet&>()))>;
        // Charged before the name or the set is stored, because the charge can raise and would
        // otherwise leave an uncounted set behind. For 1000 vertices a colour set costs 16000
        // bytes and a texture-coordinate set 8000.
        ChargeNewValues(L, uVertices, sizeof(typename TValues::value_type));
        const std::string strName(szName, uName);
        // The map sorts by name, so this list is what keeps the order of first use.
        astrNames.push_back(strName);
        ValuesOf(mapSets[strName]).resize(uVertices);
    }
    return mapSets.find(std::string(szName, uName))->second;
}

const luaL_Reg* CMeshPacker::Functions(bool bPrint)
{
    // print first, so that the table without it is the rest.
    static const luaL_Reg s_aFunctions[] = {{"print", &LuaPrint},           {"set_position", &LuaSetPosition},
                                            {"set_normal", &LuaSetNormal},   {"set_binormal", &LuaSetBinormal},
                                            {"set_tangent", &LuaSetTangent}, {"set_color", &LuaSetColor},
                                            {"set_uv", &LuaSetUv},           {nullptr, nullptr}};
    return bPrint ? s_aFunctions : s_aFunctions + 1;
}

CMeshPacker::CMeshPacker() = default;

CMeshPacker::~CMeshPacker()
{
    FinishPackAhead();
}

bool CMeshPacker::Open(CTreeGeometry* pGeometry)
{
    // A run still going reads the geometry, the chunk and the script body that are replaced below.
    FinishPackAhead();
    m_pGeometry = pGeometry;
    // Cleared first, so that every early return leaves PackVertices refusing to run.
    m_bOpened = false;
    if (pGeometry == nullptr)
        return false;
    m_boxExtents = PackerScripts::ExportBox(*pGeometry);

    ZelSysApp* pApp = ZelSysApp::Get();
    const std::string& strName = pGeometry->m_sOptions.m_strMeshPacking;
    const QString strFolder = pApp != nullptr ? pApp->GetMeshPackingFolder() : QString();
    // The option names a file inside the mesh packing folder, never a path that leaves it.
    QFile script(strFolder + QString::fromStdString(strName) + QStringLiteral(".lua"));
    // The name is tested before open is reached, so a refused name touches no file.
    if (strFolder.isEmpty() || !PackerScripts::IsNameInsideFolder(strName) || !script.open(QIODevice::ReadOnly))
    {
        ZelSysApp::PrintMessage(pApp, "<error> Could not open mesh packer \"%s\"\n", strName.c_str());
        return false;
    }
    const QByteArray aScript = script.readAll();
    // The file holds just the body of process_vertex; the head and the final "end" make it a
    // function. The line breaks before "end" keep it from being swallowed when the script's last
    // line is a comment without a line break.
    std::string strChunk = PackerScripts::kszProcessVertexHead;
    strChunk.append(aScript.constData(), std::size_t(aScript.size()));
    strChunk += "\n\nend";

    // The arguments were created on the state of the previous Open, and the records packed ahead
    // belong to its script, so both go before the new one starts.
    m_arguments.Release();
    m_mapAhead.clear();
    m_strName = strName;
    m_strBody.assign(aScript.constData(), std::size_t(aScript.size()));
    m_strChunk = strChunk;
    // Points at the member, not at a copy, which holds because a packer cannot be copied.
    m_call = SCall{nullptr, &m_strName};
    if (!m_lua.Open())
    {
        ZelSysApp::PrintMessage(pApp, "<error> Lua error: \"%s\"\n", m_lua.GetError().c_str());
        return false;
    }
    m_lua.SetOwner(&m_call);
    // One limit for the whole export, however many nodes and vertices it has.
    m_lua.SetTimeLimit(PackerScripts::ScriptTimeLimit(*pGeometry));
    lua_State* L = m_lua.GetState();
    // With the globals table on top of the stack, luaL_setfuncs registers the functions as globals
    // of the script.
    lua_getglobal(L, "_G");
    luaL_setfuncs(L, Functions(true), 0);
    lua_settop(L, 0);
    // The leading "=" makes Lua show the chunk name as it stands, so its messages begin with "[]:"
    // and a line, the form RaiseUsage builds by hand.
    if (!m_lua.Run(strChunk, "=[]"))
    {
        ZelSysApp::PrintMessage(pApp, "<error> Lua error: \"%s\"\n", m_lua.GetError().c_str());
        return false;
    }
    m_arguments.Create(L, m_strBody);
    m_bOpened = true;
    return true;
}

bool CMeshPacker::PackVertices(const SGeometryNode& node, SPackedData& data)
{
    // The run ahead fills m_mapAhead from its own thread, so the map may be read just after the
    // wait.
    FinishPackAhead();
    if (m_pGeometry == nullptr || !m_bOpened)
        return false;
    data.Clear();
    if (const auto it = m_mapAhead.find(&node); it != m_mapAhead.end())
    {
        // A record is handed out once: it is moved and its entry erased, so a second call for the
        // same node runs the script.
        data = std::move(*it->second);
        m_mapAhead.erase(it);
        return true;
    }
    const std::size_t uVertices = node.m_aVertices.size();
    // Sized even if the script never calls set_position, because the other streams and the sets
    // take their vertex count from this array.
    data.m_aPositions.assign(uVertices, {0.0f, 0.0f, 0.0f, 0.0f});
    const std::array<float, 6> afExtents = {m_boxExtents.m_vecMin.x, m_boxExtents.m_vecMin.y,
                                            m_boxExtents.m_vecMin.z, m_boxExtents.m_vecMax.x,
                                            m_boxExtents.m_vecMax.y, m_boxExtents.m_vecMax.z};
    lua_State* L = m_lua.GetState();
    // From here the script's functions have a record to write to. It belongs to the caller, so the
    // pointer is reset after the loop, on failure too.
    m_call.m_pData = &data;
    bool bResult = true;
    // The first failed call ends the loop, and the record then holds just the vertices up to
    // there; the caller must not use it after false.
    for (std::size_t i = 0; i < uVertices && bResult; ++i)
    {
        data.m_nCurrentVertex = std::uint32_t(i);
        lua_getglobal(L, "process_vertex");
        m_arguments.Push(L, node.m_aVertices[i], node.VertexMotion(i), m_pGeometry->m_matTransform, node.m_eWindGroup,
                         afExtents);
        // The count must equal what Push leaves on the stack above process_vertex; no results are
        // taken.
        bResult = m_lua.Call(CProcessVertexArguments::knArguments, 0);
    }
    m_call.m_pData = nullptr;
    if (!bResult)
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error> Lua error: \"%s\"\n", m_lua.GetError().c_str());
    return bResult;
}

SPackedData& CMeshPacker::DataOf(lua_State* L)
{
    // The owner differs by interpreter: m_call for packing in order, a thread's own SCall for
    // packing ahead. Going through it lets the same functions serve both.
    SPackedData* pData = static_cast<SCall*>(CLuaSandbox::OwnerOf(L))->m_pData;
    if (pData == nullptr)
        luaL_error(L, "the packer's functions work only while vertices are packed");
    return *pData;
}

void CMeshPacker::RaiseUsage(lua_State* L, const char* szUsage)
{
    lua_Debug ar;
    int nLine = 0;
    // Level 0 is the C function now running and level 1 its caller, the script, so this is the
    // line of the offending call. It stays 0 when Lua cannot tell.
    if (lua_getstack(L, 1, &ar) != 0 && lua_getinfo(L, "l", &ar) != 0)
        nLine = ar.currentline;
    lua_pushfstring(L, "[]:%d: %s", nLine, szUsage);
    lua_error(L);
    // lua_error does not return; this line upholds [[noreturn]] for the compiler.
    std::abort();
}

void CMeshPacker::CheckFinite(lua_State* L, const char* szFunction, int nFirst, int nLast)
{
    for (int i = nFirst; i <= nLast; ++i)
    {
        // A number can be finite here and still not fit: 1e39 is a valid double but lies above the
        // largest float, about 3.4e38.
        const double dValue = double(lua_tonumber(L, i));
        if (PackerScripts::IsFiniteSingle(dValue))
            continue;
        // A plain buffer, because a std::string would still be alive when RaiseUsage jumps out.
        // The temporary text ends with the snprintf statement, and a message too long for the
        // buffer is cut.
        char szMessage[256];
        std::snprintf(szMessage, sizeof(szMessage),
                      "%s was given %s by the mesh packer \"%s\": only finite 32-bit numbers can be written",
                      szFunction, PackerScripts::ValueText(dValue).c_str(),
                      static_cast<SCall*>(CLuaSandbox::OwnerOf(L))->m_pName->c_str());
        RaiseUsage(L, szMessage);
    }
}

void CMeshPacker::ChargeNewValues(lua_State* L, std::size_t uValues, std::size_t uValueBytes)
{
    CLuaSandbox::ChargeMemory(L, uValues * uValueBytes);
}

int CMeshPacker::SetPackedVector(lua_State* L, int nStream, const char* szUsage)
{
    const int nArguments = lua_gettop(L);
    if (nArguments < 2 || nArguments > 4 || !AreNumbers(L, 1, nArguments))
        RaiseUsage(L, szUsage);
    // nStream indexes both this table and apStreams, so their order must match each other and the
    // numbers 0 to 3 that the four setters pass.
    static const char* const apszFunctions[] = {"set_position", "set_normal", "set_binormal", "set_tangent"};
    CheckFinite(L, apszFunctions[nStream], 1, nArguments);
    SPackedData& data = DataOf(L);
    std::vector<std::array<float, 4>>* apStreams[] = {&data.m_aPositions, &data.m_aNormals, &data.m_aBinormals,
                                                      &data.m_aTangents};
    std::vector<std::array<float, 4>>& aStream = *apStreams[nStream];
    // The first use makes the stream for the whole node, zero-filled, so vertices that never set
    // it read as zeros. Positions were sized before the script ran and so are not charged here.
    if (aStream.empty())
    {
        ChargeNewValues(L, data.m_aPositions.size(), sizeof(std::array<float, 4>));
        aStream.resize(data.m_aPositions.size(), std::array<float, 4>{});
    }
    std::array<float, 4>& value = aStream[data.m_nCurrentVertex];
    // All four components are written on each call, so the last call for a vertex wins:
    // set_normal(0, 1) stores 0, 1, 0, 0.
    for (int c = 0; c < 4; ++c)
        value[std::size_t(c)] = c < nArguments ? float(lua_tonumber(L, c + 1)) : 0.0f;
    return 0;
}

int CMeshPacker::LuaSetPosition(lua_State* L)
{
    return SetPackedVector(L, 0, "set_position usage: set_position(x<value>, y<value>[, z<value>][, w<value>])");
}

int CMeshPacker::LuaSetNormal(lua_State* L)
{
    return SetPackedVector(L, 1, "set_normal usage: set_normal(x<value>, y<value>[, z<value>][, w<value>])");
}

int CMeshPacker::LuaSetBinormal(lua_State* L)
{
    return SetPackedVector(L, 2, "set_binormal usage: set_binormal(x<value>, y<value>[, z<value>][, w<value>])");
}

int CMeshPacker::LuaSetTangent(lua_State* L)
{
    return SetPackedVector(L, 3, "set_tangent usage: set_tangent(x<value>, y<value>[, z<value>][, w<value>])");
}

int CMeshPacker::LuaSetColor(lua_State* L)
{
    const int nArguments = lua_gettop(L);
    if (nArguments < 4 || nArguments > 5 || lua_isstring(L, 1) == 0 || !AreNumbers(L, 2, nArguments))
        RaiseUsage(L, "set_color usage: set_color(name<string>, r<value>, g<value>, b<value>[, a<value>])");
    CheckFinite(L, "set_color", 2, nArguments);
    SPackedData& data = DataOf(L);
    SPackedColorSet& set = SetOf(L, data.m_mapColorSets, data.m_aColorSetNames, data.m_aPositions.size(),
                                 "set_color named more colour sets than the 32 one mesh may have");
    std::array<float, 4> afColor = {float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3)), float(lua_tonumber(L, 4)),
                                    nArguments == 5 ? float(lua_tonumber(L, 5)) : 1.0f};
    // One component outside 0 to 1 marks the whole set, and no later vertex takes that back. The
    // value itself is stored unclamped: a red of 1.5 stays 1.5.
    for (const float f : afColor)
        if (!(f >= 0.0f && f <= 1.0f))
            set.m_bInRange = false;
    // Alpha left out counts as 1, so a set is marked just when some vertex gives another value.
    if (afColor[3] != 1.0f)
        set.m_bHasAlpha = true;
    set.m_aValues[data.m_nCurrentVertex] = afColor;
    return 0;
}

int CMeshPacker::LuaSetUv(lua_State* L)
{
    if (lua_gettop(L) != 3 || lua_isstring(L, 1) == 0 || !AreNumbers(L, 2, 3))
        RaiseUsage(L, "set_uv usage: set_uv(name<string>, u<value>, v<value>)");
    CheckFinite(L, "set_uv", 2, 3);
    SPackedData& data = DataOf(L);
    SetOf(L, data.m_mapUvSets, data.m_aUvSetNames, data.m_aPositions.size(),
          "set_uv named more texture-coordinate sets than the 32 one mesh may have")[data.m_nCurrentVertex] = {
        float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3))};
    return 0;
}

int CMeshPacker::LuaPrint(lua_State* L)
{
    std::string strLine = "[lua] ";
    const int nArguments = lua_gettop(L);
    char szNumber[64];
    for (int i = 1; i <= nArguments; ++i)
    {
        // Goes by the actual type, so the text "5" prints as text. Strings are read without
        // conversion and numbers are formatted by snprintf, so no step asks Lua for memory, which
        // could raise while strLine is alive.
        switch (lua_type(L, i))
        {
        case LUA_TSTRING:
            strLine += lua_tostring(L, i);
            break;
        case LUA_TNUMBER:
            if (lua_isinteger(L, i) != 0)
                std::snprintf(szNumber, sizeof(szNumber), "%" PRId64, std::int64_t(lua_tointeger(L, i)));
            else
                std::snprintf(szNumber, sizeof(szNumber), "%g", double(lua_tonumber(L, i)));
            strLine += szNumber;
            break;
        case LUA_TBOOLEAN:
            strLine += lua_toboolean(L, i) != 0 ? "true" : "false";
            break;
        default:
            strLine += "<unknown>";
            break;
        }
        strLine += ' ';
    }
    strLine += '\n';
    // Passed through "%s", so that a percent sign printed by the script is not read as a format.
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "%s", strLine.c_str());
    return 0;
}
