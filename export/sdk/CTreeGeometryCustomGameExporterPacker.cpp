/*
 * Loads a vertex packer, an XML definition plus a Lua program, and supplies the functions through
 * which that program hands back its values. LoadVertexPacker turns the definition into streams and
 * numbered attribute slots, wraps the program's text into one chunk, runs it in a fresh state and
 * makes m_target the owner of that state. When the script later calls a packer function, the
 * function finds the target through the state and writes into the value row or batch record the
 * target points to at that moment. Bad arguments end in RaisePackerError, which leaves through
 * lua_error and does not return.
 */
#include "export/sdk/CTreeGeometryCustomGameExporter.h"

#include "export/runtime/PackerScripts.h"
#include "export/sdk/SPackerCallTarget.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"

#include <QFile>
#include <QString>

#include <lua.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace ArborvaneDataBuffer::ArborvaneSDK;

namespace
{
// Case is ignored, so "TRUE" counts, but "1", "yes" and the empty text of a missing XML attribute
// all read as false.
bool IsTrueText(const char* szText)
{
    return QString::fromUtf8(szText).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

// The cast is unchecked: the state's owner must already be an SPackerCallTarget, as
// LoadVertexPacker arranges with SetOwner, before a script calls a packer function.
SPackerCallTarget& PackerTargetOf(lua_State* L)
{
    return *static_cast<SPackerCallTarget*>(CLuaSandbox::OwnerOf(L));
}
} // namespace

// m_arguments is created against the Lua state, so the two are given up together. LoadVertexPacker
// calls this before it opens the next state.
void CTreeGeometryCustomGameExporter::CloseLuaState()
{
    m_lua.Close();
    m_arguments.Release();
}

// An nIndex of 0 loads the main packer, any other value the billboard one. Failures print a
// message and return false, except that a failure of the Lua chunk is kept in m_strLuaError with
// m_bLuaError set. The writer and stream fields are filled before the program is looked at, so a
// false return does not mean they are unchanged.
bool CTreeGeometryCustomGameExporter::LoadVertexPacker(int nIndex)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const SExportOptions& o = m_pGeometry->m_sOptions;
    std::string strName = nIndex == 0 ? o.m_strSdkVertexPacking : o.m_strSdkBillboardVertexPacking;
    if (strName.empty())
        strName = nIndex == 0 ? kszDefaultVertexPacker : kszDefaultBillboardVertexPacker;
    // Without an application object the folder stays empty, which the test below treats as a
    // failed load. File names are appended directly, so the folder text must end with its
    // separator.
    const std::string strFolder = pApp != nullptr ? pApp->GetVertexPackingFolder().toStdString() : std::string();
    ZelMasterXMLInterface definition;
    if (strFolder.empty() || strName.find_first_of("/\\") != std::string::npos ||
        !definition.Load(strFolder + strName + ".xml") || definition.GetRootName() != "ArborvaneVertexPacker")
    {
        ZelSysApp::PrintMessage(pApp, "<error>Could not load vertex packer \"%s\"\n", strName.c_str());
        return false;
    }
    // This text is used twice: it is parsed again below, and it is stored in the tree writer as
    // the packing definition.
    const std::string strDefinition = definition.SaveToString();
    // Element names are matched exactly, so the definition is walked as plain XML.
    pugi::xml_document document;
    if (!document.load_string(strDefinition.c_str()))
    {
        ZelSysApp::PrintMessage(pApp, "<error>Could not load vertex packer \"%s\"\n", strName.c_str());
        return false;
    }
    const pugi::xml_node root = document.document_element();

    std::vector<SPackerStream> aStreams;
    std::vector<CVertexAttributeWriter> aAttributes;
    // Slots run on across streams instead of restarting in each. If the first stream has two
    // attributes, the first one of the second stream gets slot 2, and the script addresses it as
    // attribute 3.
    std::uint32_t nSlot = 0;
    for (const pugi::xml_node stream : root.children("Stream"))
    {
        SPackerStream& s = aStreams.emplace_back();
        s.m_strName = stream.attribute("Name").value();
        for (const pugi::xml_node attribute : stream.children("Attribute"))
        {
            SPackerAttribute& a = s.m_aAttributes.emplace_back();
            a.m_eType = VertexPacking::TypeCode(attribute.attribute("Type").value());
            // A missing Count means 1, and others are held to what a slot can carry: 0 becomes 1
            // and 7 becomes 4.
            a.m_nCount = std::uint32_t(std::clamp(attribute.attribute("Count").as_int(1), 1, 4));
            a.m_bNormalize = IsTrueText(attribute.attribute("Normalize").value());
            a.m_strDescription = attribute.attribute("Description").value();
            a.m_nSlot = nSlot++;
            // Attributes lie back to back without padding, so three components of a 2-byte type
            // add 6 bytes. CVertexValueStorer::Store advances by the same widths, and the two must
            // agree.
            s.m_nStride += VertexPacking::TypeWidth(a.m_eType) * a.m_nCount;
            CVertexAttributeWriter& writer = aAttributes.emplace_back();
            writer.m_eType = a.m_eType;
            writer.m_nCount = a.m_nCount;
            writer.m_bNormalize = a.m_bNormalize;
            writer.m_nStream = std::uint32_t(aStreams.size() - 1);
            writer.m_strStream = s.m_strName;
            writer.m_strDescription = a.m_strDescription;
        }
    }
    // The program can give values to 16 attributes only, and a stream without attributes has no
    // vertex size to count vertices by.
    if (nSlot > std::uint32_t(VertexPacking::knAttributes))
    {
        ZelSysApp::PrintMessage(pApp, "<error>Vertex packer \"%s\" has %u attributes; at most %d are allowed.\n",
                                strName.c_str(), nSlot, VertexPacking::knAttributes);
        return false;
    }
    for (const SPackerStream& s : aStreams)
        if (s.m_nStride == 0)
        {
            ZelSysApp::PrintMessage(pApp, "<error>Vertex packer \"%s\": stream \"%s\" has no attributes.\n",
                                    strName.c_str(), s.m_strName.c_str());
            return false;
        }

    // Leading underscores are dropped, so "__Name" is exported as "Name". For a name of
    // underscores only, the search gives npos, and std::min turns that into the length, so substr
    // returns an empty string instead of throwing.
    const std::string strStripped = strName.substr(std::min(strName.find_first_not_of('_'), strName.size()));
    CTreeWriter& w = m_cTreeWriter;
    (nIndex == 0 ? w.m_strVertexPacking : w.m_strBillboardVertexPacking) = strStripped;
    (nIndex == 0 ? w.m_strVertexPackingDefinition : w.m_strBillboardVertexPackingDefinition) = strDefinition;
    (nIndex == 0 ? w.m_aVertexAttributes : w.m_aBillboardVertexAttributes) = std::move(aAttributes);
    // Every slot takes a full set of components in a row, even when its Count is smaller, so the
    // index of a value depends only on its attribute and component.
    m_uRowValues = std::size_t(VertexPacking::knComponents) * nSlot;
    m_bForce32bitIndices = IsTrueText(root.attribute("Force32bitIndices").value());
    m_aStreams = std::move(aStreams);

    m_bLuaError = false;
    const std::string strProgram = root.attribute("Program").value();
    if (strProgram.empty())
    {
        ZelSysApp::PrintMessage(pApp, "<error>Vertex packer \"%s\" names no \"Program\".\n", strName.c_str());
        return false;
    }
    if (!PackerScripts::IsNameInsideFolder(strProgram))
    {
        ZelSysApp::PrintMessage(pApp,
                                "<error>Vertex packer \"%s\": its program \"%s\" must be a file inside the vertex "
                                "packing folder.\n",
                                strName.c_str(), strProgram.c_str());
        return false;
    }
    QFile program(QString::fromStdString(strFolder + strProgram));
    if (!program.open(QIODevice::ReadOnly))
    {
        ZelSysApp::PrintMessage(pApp, "<error>Could not open lua file \"%s\"\n", strProgram.c_str());
        return false;
    }
    const QByteArray aProgram = program.readAll();
    // The program file holds only the body of a function; the head and the closing "end" are added
    // here. The line breaks before "end" keep a file whose last line is a "--" comment from
    // swallowing it.
    std::string strChunk = PackerScripts::kszProcessVertexHead;
    strChunk.append(aProgram.constData(), std::size_t(aProgram.size()));
    strChunk += "\n\nend";

    CloseLuaState();
    m_strProgramName = strProgram;
    m_strChunk = strChunk;
    // The body is also kept without the wrapping, for m_arguments here and for the workers of
    // PackLodInParallel.
    m_strBody.assign(aProgram.constData(), std::size_t(aProgram.size()));
    // The leading "=" makes Lua show the program's name as it stands in its messages, instead of
    // quoting the source text.
    if (!m_lua.Open() || !m_lua.Run(strChunk, ("=" + strProgram).c_str()))
    {
        m_bLuaError = true;
        m_strLuaError = m_lua.GetError();
        return false;
    }
    lua_State* L = m_lua.GetState();
    m_target = SPackerCallTarget();
    // The state keeps only the address of m_target, which in turn points at m_strProgramName, so
    // both have to stay in place for as long as scripts can run.
    m_target.m_pExporter = this;
    m_target.m_pProgramName = &m_strProgramName;
    m_target.m_uRowValues = m_uRowValues;
    m_lua.SetOwner(&m_target);
    // Registering after the chunk has run is early enough: the script looks these globals up by
    // name when its function is called, not when it is defined.
    lua_getglobal(L, "_G");
    luaL_setfuncs(L, PackerFunctions(), 0);
    // print is set apart from the PackerFunctions table because that table is also given to the
    // parallel workers, which must not print.
    lua_pushcfunction(L, &LuaPrint);
    lua_setfield(L, -2, "print");
    // Drops the globals table that lua_getglobal left on the stack.
    lua_settop(L, 0);
    m_arguments.Create(L, m_strBody);
    return true;
}

// The names are what packer programs call, so changing one breaks existing programs. The table is
// static because workers on other threads read it through the returned pointer, and luaL_setfuncs
// needs the null entry to find its end.
const luaL_Reg* CTreeGeometryCustomGameExporter::PackerFunctions()
{
    static const luaL_Reg aFunctions[] = {{"set_attribute", &LuaSetAttribute},
                                          {"set_attribute_integer", &LuaSetAttributeInteger},
                                          {"set_batch_type", &LuaSetBatchType},
                                          {"set_batch_priority", &LuaSetBatchPriority},
                                          {"kill", &LuaKill},
                                          {nullptr, nullptr}};
    return aFunctions;
}

// Level 1 is the function that called the running C function, so the line reported is that of the
// script's call; it stays 0 if Lua cannot tell. The text is copied by lua_pushfstring, so a caller
// may pass a local buffer.
void CTreeGeometryCustomGameExporter::RaisePackerError(lua_State* L, const char* szMessage)
{
    lua_Debug ar;
    int nLine = 0;
    if (lua_getstack(L, 1, &ar) != 0 && lua_getinfo(L, "nSl", &ar) != 0)
        nLine = ar.currentline;
    lua_pushfstring(L, "line %d: %s", nLine, szMessage);
    lua_error(L);
}

// Expects an argument already known to be a number, since lua_tonumber turns anything else into a
// harmless-looking 0. Infinity and the result of 0/0 are refused with the name of the function and
// of the program.
void CTreeGeometryCustomGameExporter::CheckFinite(lua_State* L, int nArgument, const char* szFunction)
{
    const double dValue = double(lua_tonumber(L, nArgument));
    if (lua_isinteger(L, nArgument) || std::isfinite(dValue))
        return;
    // A plain array is used because lua_error may leave by a long jump, which skips destructors
    // and would leak a std::string. Longer text is cut to fit.
    char szMessage[256];
    std::snprintf(szMessage, sizeof(szMessage), "%s was given %s by the vertex packer program \"%s\": only finite numbers can be written",
                  szFunction, PackerScripts::ValueText(dValue).c_str(), PackerTargetOf(L).m_pProgramName->c_str());
    RaisePackerError(L, szMessage);
}

namespace
{
// The checks of set_attribute and set_attribute_integer: the last failing one is reported.
const char* CheckAttributeArguments(lua_State* L, const char* const apszMessages[4], int nMaxAttribute)
{
    const char* szMessage = nullptr;
    if (lua_gettop(L) != 3)
        szMessage = apszMessages[0];
    // Lua's integer subtype is required here, so 2.0 is refused even though its value is whole.
    if (!lua_isinteger(L, 1))
        szMessage = apszMessages[1];
    if (!lua_isinteger(L, 2))
        szMessage = apszMessages[2];
    if (!lua_isnumber(L, 3))
        szMessage = apszMessages[3];
    // lua_tointeger gives 0 for what it cannot convert, so a missing argument also fails the range
    // tests, and their text replaces the earlier one. A call without any arguments therefore
    // reports the swizzle index.
    const lua_Integer nAttribute = lua_tointeger(L, 1);
    if (nAttribute < 1 || nAttribute > nMaxAttribute)
        szMessage = "Attribute index out of bounds";
    const lua_Integer nComponent = lua_tointeger(L, 2);
    if (nComponent < 1 || nComponent > VertexPacking::knComponents)
        szMessage = "Swizzle index out of bounds";
    return szMessage;
}

// A call that the checks above and the finite check pass (the packer's every call, once a vertex),
// read with as few calls into Lua as that takes; false sends the caller through the checks and
// their messages.
inline bool ReadPlainAttributeCall(lua_State* L, int nMaxAttribute, std::size_t& uIndex, double& dValue)
{
    if (lua_gettop(L) != 3 || !lua_isinteger(L, 1) || !lua_isinteger(L, 2))
        return false;
    const lua_Integer nAttribute = lua_tointeger(L, 1);
    const lua_Integer nComponent = lua_tointeger(L, 2);
    if (nAttribute < 1 || nAttribute > nMaxAttribute || nComponent < 1 || nComponent > VertexPacking::knComponents)
        return false;
    // Like lua_isnumber in the full checks, this accepts a string that reads as a number, so both
    // paths agree on argument 3.
    int nIsNumber = 0;
    dValue = double(lua_tonumberx(L, 3, &nIsNumber));
    // An integer always reads as a finite double.
    if (nIsNumber == 0 || !std::isfinite(dValue))
        return false;
    // Script indices start at 1 and each attribute spans four values: attribute 2, component 3
    // gives 4 * 1 + 3 - 1 = 6. ReadAttributeCall must use the same formula.
    uIndex = std::size_t(4 * (nAttribute - 1) + nComponent - 1);
    return true;
}
} // namespace

void CTreeGeometryCustomGameExporter::ReadAttributeCall(lua_State* L, const char* const apszMessages[4],
                                                        int nMaxAttribute, const char* szFunction,
                                                        std::size_t& uIndex, double& dValue)
{
    // RaisePackerError does not come back, so the lines below see only arguments that passed.
    if (const char* szMessage = CheckAttributeArguments(L, apszMessages, nMaxAttribute))
        RaisePackerError(L, szMessage);
    CheckFinite(L, 3, szFunction);
    uIndex = std::size_t(4 * (lua_tointeger(L, 1) - 1) + lua_tointeger(L, 2) - 1);
    dValue = double(lua_tonumber(L, 3));
}

int CTreeGeometryCustomGameExporter::LuaSetAttribute(lua_State* L)
{
    static const char* const apszMessages[4] = {
        "Incorrect number of arguments to set_attribute (should be 3)",
        "Incorrect type of argument 1 to set_attribute (should be integer)",
        "Incorrect type of argument 2 to set_attribute (should be integer)",
        "Incorrect type of argument 3 to set_attribute (should be number or integer)"};
    std::size_t uIndex = 0;
    double dPlain = 0.0;
    // Read here, without a call of its own: a packer makes dozens of these a vertex.
    if (!ReadPlainAttributeCall(L, VertexPacking::knAttributes, uIndex, dPlain))
        ReadAttributeCall(L, apszMessages, VertexPacking::knAttributes, "set_attribute", uIndex, dPlain);
    // The index was checked against the fixed maximum, not against the attributes this packer
    // defines. With a null slot the value is dropped and the script carries on.
    if (SAttributeValue* pValue = PackerTargetOf(L).ValueSlot(uIndex))
    {
        pValue->m_dValue = dPlain;
        // The flag tells which of the two fields holds the value. Both setters write the same
        // slot, so the last call for a component wins.
        pValue->m_bFloating = true;
    }
    return 0;
}

int CTreeGeometryCustomGameExporter::LuaSetAttributeInteger(lua_State* L)
{
    static const char* const apszMessages[4] = {
        "Incorrect number of arguments to set_attribute_integer (should be 3)",
        "Incorrect type of argument 1 to set_attribute_integer (should be integer)",
        "Incorrect type of argument 2 to set_attribute_integer (should be integer)",
        "Incorrect type of argument 3 to set_attribute_integer (should be number or integer)"};
    std::size_t uIndex = 0;
    double dValue = 0.0;
    if (!ReadPlainAttributeCall(L, VertexPacking::knIntegerAttributes, uIndex, dValue))
        ReadAttributeCall(L, apszMessages, VertexPacking::knIntegerAttributes, "set_attribute_integer", uIndex,
                          dValue);
    const bool bInteger = lua_isinteger(L, 3) != 0;
    SAttributeValue* pValue = PackerTargetOf(L).ValueSlot(uIndex);
    if (pValue == nullptr)
        return 0;
    SAttributeValue& value = *pValue;
    // A number that is not an integer is nudged up by 1/256 before truncation, so 2.999 packs as 3;
    // one past the 64-bit range is held at its end (every stored type is narrower anyway).
    constexpr double kdInt64End = 9223372036854775808.0;
    // For example 2.999 becomes 3.0029 and packs as 3, while 2.99 becomes 2.9939 and packs as 2.
    // The upper end, 2^63, does not fit a 64-bit integer, so it is caught below before the cast.
    const double dNudged = std::clamp(dValue + 0.00390625, -kdInt64End, kdInt64End);
    // A Lua integer is taken directly, because going through a double would lose low digits beyond
    // 53 bits.
    value.m_nValue = bInteger                 ? std::int64_t(lua_tointeger(L, 3))
                     : dNudged >= kdInt64End ? std::numeric_limits<std::int64_t>::max()
                                              : std::int64_t(dNudged);
    value.m_bFloating = false;
    return 0;
}

int CTreeGeometryCustomGameExporter::LuaSetBatchType(lua_State* L)
{
    const char* szMessage = nullptr;
    if (lua_gettop(L) != 1)
        szMessage = "Incorrect number of arguments to set_batch_type (should be 1)";
    if (!lua_isinteger(L, 1))
        szMessage = "Incorrect type of argument 1 to set_batch_type (should be integer)";
    if (szMessage != nullptr)
        RaisePackerError(L, szMessage);
    // Only the low 32 bits are kept, so 4294967295 is stored as -1. Without a batch record the
    // call has no effect.
    if (SVertexBatchInfo* pBatch = PackerTargetOf(L).m_pBatch)
        pBatch->m_nBatchType = std::int32_t(std::uint32_t(lua_tointeger(L, 1)));
    return 0;
}

int CTreeGeometryCustomGameExporter::LuaSetBatchPriority(lua_State* L)
{
    const char* szMessage = nullptr;
    if (lua_gettop(L) != 1)
        szMessage = "Incorrect number of arguments to set_batch_priority (should be 1)";
    if (!lua_isnumber(L, 1))
        szMessage = "Incorrect type of argument 1 to set_batch_priority (should be number or integer)";
    if (szMessage != nullptr)
        RaisePackerError(L, szMessage);
    CheckFinite(L, 1, "set_batch_priority");
    // The clamp keeps a finite double within float range: 1e300 is stored as FLT_MAX instead of
    // overflowing in the conversion.
    if (SVertexBatchInfo* pBatch = PackerTargetOf(L).m_pBatch)
        pBatch->m_fBatchPriority =
            float(std::clamp(double(lua_tonumber(L, 1)), -double(FLT_MAX), double(FLT_MAX)));
    return 0;
}

int CTreeGeometryCustomGameExporter::LuaKill(lua_State* L)
{
    if (lua_gettop(L) != 0)
        RaisePackerError(L, "Incorrect number of arguments to kill (should be 0)");
    // This only marks the batch; the script runs on after the call and can still set values.
    if (SVertexBatchInfo* pBatch = PackerTargetOf(L).m_pBatch)
        pBatch->m_bKilled = true;
    return 0;
}

// Each argument becomes a line of its own, so print("a", 1) passes on two lines where Lua's own
// print would join them with a tab. Values other than strings and numbers, such as nil or tables,
// are skipped.
int CTreeGeometryCustomGameExporter::LuaPrint(lua_State* L)
{
    const int nArguments = lua_gettop(L);
    for (int i = 1; i <= nArguments; ++i)
    {
        const int nType = lua_type(L, i);
        if (nType == LUA_TSTRING || nType == LUA_TNUMBER)
        {
            // The text is read before the line is made: reading a number can raise, which would
            // leave the line unfreed.
            const char* szText = lua_tostring(L, i);
            PackerTargetOf(L).m_pExporter->PrintScriptLine(std::string("[lua] ") + szText + "\n");
        }
    }
    return 0;
}
