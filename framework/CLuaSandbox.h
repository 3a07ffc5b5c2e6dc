#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct lua_State;
struct lua_Debug;

// One Lua 5.4 state for user programs (packers, rule scripts): only the base library without file
// access, math, string without dump, and table; text chunks only. A call that runs past its
// instruction budget or allocates past the memory cap ends with a message saying so.
class CLuaSandbox
{
public:
    static constexpr std::uint64_t kuDefaultInstructionBudget = 100'000'000;
    static constexpr std::size_t kuDefaultMemoryLimit = std::size_t(256) << 20;

    CLuaSandbox();
    CLuaSandbox(const CLuaSandbox&) = delete;
    CLuaSandbox& operator=(const CLuaSandbox&) = delete;
    ~CLuaSandbox();

    // A fresh state with the allowed libraries; an earlier state is closed first.
    bool Open();
    void Close();
    bool IsOpen() const { return m_pState != nullptr; }
    lua_State* GetState() const { return m_pState; }

    // Instructions one Run or Call may execute.
    void SetInstructionBudget(std::uint64_t uInstructions) { m_uInstructionBudget = uInstructions; }
    // Bytes the whole state may hold.
    void SetMemoryLimit(std::size_t uBytes) { m_uMemoryLimit = uBytes; }

    // Compiles the text (binary chunks are refused) and runs it once. False with GetError set.
    bool Run(std::string_view strSource, const char* szChunkName);
    // Calls the function below nArguments arguments on the stack, as lua_pcall does; on failure the
    // stack is back to where it was below the function and GetError holds the message.
    bool Call(int nArguments, int nResults);

    const std::string& GetError() const { return m_strError; }

private:
    static void* Allocate(void* pUser, void* pBlock, std::size_t uOldSize, std::size_t uNewSize);
    static void CountHook(lua_State* pState, lua_Debug* pDebug);
    static int TextOnlyLoad(lua_State* pState);
    void StartBudget();
    // Takes the error from the stack top, naming the budget or the cap when one of them ended the run.
    void TakeError(int nStatus);

    lua_State* m_pState = nullptr;
    std::uint64_t m_uInstructionBudget = kuDefaultInstructionBudget;
    std::int64_t m_nInstructionsLeft = 0;
    bool m_bBudgetExceeded = false;
    std::size_t m_uMemoryLimit = kuDefaultMemoryLimit;
    std::size_t m_uMemoryUsed = 0;
    bool m_bMemoryExceeded = false;
    std::string m_strError;
};
