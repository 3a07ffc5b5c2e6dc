#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct lua_State;
struct lua_Debug;

// One Lua 5.4 state for user programs (packers, rule scripts): only the base library without file
// access, math, string without dump, and table; text chunks only. A call that runs past its
// instruction budget, a run of calls that passes its time limit, and a state that allocates past the
// memory cap end with a message saying so, prefixed with "line N: " where the script's line is known.
// The string pattern functions' matching steps, the elements table.move, insert, remove, concat and
// unpack reach, table.sort's comparisons and string.format's arguments count against the same
// budget and limit, so work done in C stops too; collectgarbage answers "count" only.
class CLuaSandbox
{
public:
    static constexpr std::uint64_t kuDefaultInstructionBudget = 100'000'000;
    static constexpr std::size_t kuDefaultMemoryLimit = std::size_t(256) << 20;

    CLuaSandbox();
    CLuaSandbox(const CLuaSandbox&) = delete;
    CLuaSandbox& operator=(const CLuaSandbox&) = delete;
    ~CLuaSandbox();

    // A fresh state with the allowed libraries; an earlier state is closed first. The memory
    // charged with ChargeMemory starts from zero again; the time limit stays.
    bool Open();
    void Close();
    bool IsOpen() const { return m_pState != nullptr; }
    lua_State* GetState() const { return m_pState; }

    // Instructions (and pattern matching steps) one Run or Call may execute.
    void SetInstructionBudget(std::uint64_t uInstructions) { m_uInstructionBudget = uInstructions; }
    std::uint64_t GetInstructionBudget() const { return m_uInstructionBudget; }
    // Bytes the whole state may hold, together with what was charged through ChargeMemory.
    void SetMemoryLimit(std::size_t uBytes) { m_uMemoryLimit = uBytes; }
    std::size_t GetMemoryLimit() const { return m_uMemoryLimit; }
    // Seconds of processor time that every Run and Call from now on may take together, on the
    // application's clock of the calling thread: a whole export's scripts share one limit however
    // many calls it makes, the caller's own work between the calls does not count, and a busy
    // machine does not stop a script that would end in time. Zero or less removes the limit.
    void SetTimeLimit(double dSeconds);
    // Runs and calls from now on come from the calling thread, whose processor clock then times
    // them; what the earlier ones took stays counted.
    void TimeOnThisThread();
    // Zero when there is no limit.
    double GetTimeLimit() const { return m_dTimeLimit; }
    // Nanoseconds the runs and calls since SetTimeLimit took, as the limit counts them; other states
    // that ran a share of this one's calls add theirs, so that the limit holds for them all.
    std::int64_t GetTimeUsed() const { return m_nTimeUsed; }
    void AddTimeUsed(std::int64_t nNanoseconds) { m_nTimeUsed += nNanoseconds; }

    // Compiles the text (binary chunks are refused) and runs it once. False with GetError set.
    bool Run(std::string_view strSource, const char* szChunkName);
    // Compiles the text (binary chunks are refused) and pushes it as a function for Call. False
    // with GetError set and nothing pushed.
    bool Load(std::string_view strSource, const char* szChunkName);
    // Calls the function below nArguments arguments on the stack, as lua_pcall does; on failure the
    // stack is back to where it was below the function and GetError holds the message.
    bool Call(int nArguments, int nResults);

    const std::string& GetError() const { return m_strError; }

    // The object the caller's registered functions work on, found without a call into Lua (a
    // packer's functions are called many times a vertex). Open keeps it.
    void SetOwner(void* pOwner) { m_pOwner = pOwner; }
    static void* OwnerOf(lua_State* pState);

    // For functions the caller registers: counts bytes the script makes the program hold outside the
    // Lua heap (streams, sets) against the memory cap, and raises the cap's error when they pass it.
    static void ChargeMemory(lua_State* pState, std::size_t uBytes);
    // The same from outside a call: false, with nothing charged, when the bytes would pass the cap.
    bool Charge(std::size_t uBytes);
    // Bytes held now: the state's heap and what was charged.
    std::size_t GetMemoryUsed() const { return m_uMemoryUsed + m_uMemoryCharged; }

private:
    enum class EStop
    {
        None,
        Budget,
        PatternBudget,
        TimeLimit,
        Memory,
    };
    struct SPatternMatch;

    static void* Allocate(void* pUser, void* pBlock, std::size_t uOldSize, std::size_t uNewSize);
    static void CountHook(lua_State* pState, lua_Debug* pDebug);
    static int TextOnlyLoad(lua_State* pState);
    static int CollectGarbage(lua_State* pState);
    // table.move, insert and remove as the library has them, counting every element they shift.
    static int LuaTableMove(lua_State* pState);
    static int LuaTableInsert(lua_State* pState);
    static int LuaTableRemove(lua_State* pState);
    static int LuaTableConcat(lua_State* pState);
    static int LuaTableUnpack(lua_State* pState);
    // table.sort as the library has it, counting every comparison.
    static int LuaTableSort(lua_State* pState);
    // table.sort's quicksort of elements lo to up of argument 1, comparing through argument 2.
    static void SortRange(lua_State* pState, unsigned int uLow, unsigned int uHigh, unsigned int uRandom);
    static unsigned int SortPartition(lua_State* pState, unsigned int uLow, unsigned int uHigh);
    static bool SortLess(lua_State* pState, int nFirst, int nSecond);
    // Swaps elements uFirst and uSecond when the second sorts before the first; true if it did.
    static bool SortPair(lua_State* pState, unsigned int uFirst, unsigned int uSecond);
    // string.format as the library has it (its first upvalue), each argument counted first: a
    // __tostring metamethod may run for every one.
    static int LuaFormat(lua_State* pState);
    static void SpendShifts(lua_State* pState, std::int64_t& nShifts);
    // The current line of the nearest Lua function on the stack, or -1.
    static int CurrentScriptLine(lua_State* pState);
    // The step-counting pattern functions that replace those of the string library.
    static int LuaFind(lua_State* pState);
    static int LuaMatch(lua_State* pState);
    static int LuaGmatch(lua_State* pState);
    static int LuaGmatchNext(lua_State* pState);
    static int LuaGsub(lua_State* pState);
    static int FindOrMatch(lua_State* pState, bool bFind);
    static const char* FindPlain(lua_State* pState, const char* pSubject, std::size_t uSubject, const char* pText,
                                 std::size_t uText);
    void StartBudget();
    bool PastTimeLimit();
    // Past half the limit on the monotonic clock, counting nRunningFor of the call in progress: time
    // from then on on the processor clock.
    bool PastHalfTheLimit(std::int64_t nRunningFor) const
    {
        return !m_bProcessorClock && double(m_nTimeUsed + nRunningFor) >= 0.5e9 * m_dTimeLimit;
    }
    // Now on the clock the call in progress is timed on.
    std::int64_t CallClockNow() const;
    // From now on calls are timed on the thread's processor clock; what came before (and the call in
    // progress so far, if bInCall) is estimated.
    void TimeOnProcessorClock(bool bInCall);
    // Counts instructions or steps; after a stop every later instruction raises again, so a pcall
    // inside the script cannot swallow the stop.
    void Spend(lua_State* pState, std::int64_t nCount, EStop eBudgetStop);
    [[noreturn]] void RaiseStop(lua_State* pState, EStop eStop, int nLine);
    std::string StopMessage() const;
    // Takes the error from the stack top, naming the budget, the limit or the cap when one of them
    // ended the run.
    void TakeError(int nStatus);
    // Ends a Run or Call; nBase is the stack height below the called function.
    bool Finish(int nStatus, int nBase);

    lua_State* m_pState = nullptr;
    void* m_pOwner = nullptr;
    std::uint64_t m_uInstructionBudget = kuDefaultInstructionBudget;
    std::int64_t m_nInstructionsLeft = 0;
    std::int64_t m_nComparisons = 0;
    std::size_t m_uMemoryLimit = kuDefaultMemoryLimit;
    std::size_t m_uMemoryUsed = 0;
    std::size_t m_uMemoryCharged = 0;
    double m_dTimeLimit = 0.0;
    // Nanoseconds the calls since SetTimeLimit took before the one in progress, and its start.
    // Reading the thread's processor clock is a system call, dearer than a short call itself (a
    // packer script runs once a vertex), so calls are timed on the monotonic clock, an upper bound
    // of the processor time, until that bound reaches half the limit; from then on the processor
    // clock times them, the earlier calls counted at the thread's share of the processor so far.
    std::int64_t m_nTimeUsed = 0;
    std::int64_t m_nCallStart = 0;
    bool m_bProcessorClock = false;
    std::int64_t m_nLimitSetMonotonic = 0;
    std::int64_t m_nLimitSetProcessor = 0;
    bool m_bRunning = false;
    EStop m_eStop = EStop::None;
    int m_nStopLine = -1;
    // The line of the last allocation refused during the run in progress.
    int m_nMemoryLine = -1;
    std::string m_strError;
};
