#pragma once

#include "export/runtime/CProcessVertexArguments.h"
#include "framework/CLuaSandbox.h"
#include "framework/SBox.h"

#include <future>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CTreeGeometry;
struct SGeometryNode;
struct SPackedData;
struct lua_State;
struct luaL_Reg;

// Runs the user's mesh-packing script (a .lua file in the mesh packing folder, the body of
// process_vertex) over the vertices of one mesh node; the script decides the node's vertex streams
// through set_position, set_normal, set_binormal, set_tangent, set_color and set_uv.
class CMeshPacker
{
public:
    CMeshPacker();
    CMeshPacker(const CMeshPacker&) = delete;
    CMeshPacker& operator=(const CMeshPacker&) = delete;
    ~CMeshPacker();

    // Prepares one export: the tree's extents and the script the geometry's options name. Reports
    // and returns false when the script cannot be read or does not run.
    bool Open(CTreeGeometry* pGeometry);
    // Runs the script once per vertex of the node into the record, which starts empty. Reports and
    // returns false at the first vertex whose call fails.
    bool PackVertices(const SGeometryNode& node, SPackedData& data);
    // Packs the vertices of the nodes under root ahead, on a thread of its own and several
    // interpreters at once, for PackVertices to hand out, while the caller goes on with work that
    // changes no node under root. Only a script whose calls cannot see each other is packed so (see
    // CPureVertexProgram), and only when every call succeeds within its share of the limits;
    // otherwise nothing is kept and PackVertices runs the script in order, as it would have.
    void StartPackAhead(const SGeometryNode& root);
    // Waits for StartPackAhead's run, and must be called before the nodes change or go (an exporter
    // calls it as its export ends); PackVertices, Open and the destructor call it too. True when the
    // run it waited for packed the nodes ahead.
    bool FinishPackAhead();

    const SBox& GetExtents() const { return m_boxExtents; }
    // Instructions one vertex may take (the sandbox's budget); Open sets a time limit for all of them.
    void SetInstructionBudget(std::uint64_t uInstructions) { m_lua.SetInstructionBudget(uInstructions); }

private:
    // Sets one mesh may have of each kind: a script naming a new set per vertex would otherwise grow
    // the program by the square of the vertex count.
    static constexpr std::size_t kuMaxSets = 32;
    // What the script's functions work on, found as its interpreter's owner: the record being
    // filled (none outside a PackVertices call) and the script's name for messages.
    struct SCall
    {
        SPackedData* m_pData = nullptr;
        const std::string* m_pName = nullptr;
    };
    // The functions a script may call, ending with a null entry; print only where it is in order.
    static const luaL_Reg* Functions(bool bPrint);
    // The packed nodes of the chunks of one node's vertices, joined into the record serial packing
    // gives; false where the joined node would hold more sets than one may.
    static bool JoinChunks(std::vector<SPackedData>& aChunks, SPackedData& data);
    // Bytes PackVertices charges the memory cap for what the record holds.
    static std::size_t ChargedBytes(const SPackedData& data);
    // StartPackAhead's run on at most nThreads interpreters: the caller's thread count, which a thread of
    // its own does not inherit.
    bool PackAheadOn(const SGeometryNode& root, int nThreads);

    static int LuaSetPosition(lua_State* pState);
    static int LuaSetNormal(lua_State* pState);
    static int LuaSetBinormal(lua_State* pState);
    static int LuaSetTangent(lua_State* pState);
    static int LuaSetColor(lua_State* pState);
    static int LuaSetUv(lua_State* pState);
    static int LuaPrint(lua_State* pState);
    // The record of the PackVertices call in progress; raises a Lua error outside one.
    static SPackedData& DataOf(lua_State* pState);
    static int SetPackedVector(lua_State* pState, int nStream, const char* szUsage);
    [[noreturn]] static void RaiseUsage(lua_State* pState, const char* szUsage);
    // Raises naming the function and the script unless arguments nFirst to nLast are finite reals
    // that a 32-bit stream can hold: such values would be written into the file unseen.
    static void CheckFinite(lua_State* pState, const char* szFunction, int nFirst, int nLast);
    // Counts a new stream or set against the script's memory cap, or raises the cap's error.
    static void ChargeNewValues(lua_State* pState, std::size_t uValues, std::size_t uValueBytes);
    // The set named by argument 1, created zero-filled (and counted against the memory cap) on first
    // use; raises szTooMany when the node already has as many sets as it may.
    template <class TSet>
    static TSet& SetOf(lua_State* pState, std::map<std::string, TSet>& mapSets, std::vector<std::string>& astrNames,
                       std::size_t uVertices, const char* szTooMany);

    CTreeGeometry* m_pGeometry = nullptr;
    // The option text that named the script, for messages.
    std::string m_strName;
    SBox m_boxExtents;
    CLuaSandbox m_lua;
    CProcessVertexArguments m_arguments;
    SCall m_call;
    // The chunk the script was run as and its body, for the interpreters that pack ahead.
    std::string m_strChunk;
    std::string m_strBody;
    std::unordered_map<const SGeometryNode*, std::unique_ptr<SPackedData>> m_mapAhead;
    std::future<bool> m_packingAhead;
    // The last Open defined process_vertex.
    bool m_bOpened = false;
};
