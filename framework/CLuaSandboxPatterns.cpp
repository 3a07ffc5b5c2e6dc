/*
 * Runs find, match, gmatch and gsub for scripts on a backtracking matcher that meters its own
 * work. Each entry point reads its arguments from the Lua stack, fills an SPatternMatch and tries
 * start places from left to right; Match walks the pattern and calls itself where the rest may
 * have to be tried in several ways. Steps gather in the matcher and go to the sandbox's Spend in
 * batches. Prepare must run before a matcher is used and Restart before each start place, since
 * captures and depth belong to one attempt. A find without special characters goes to FindPlain
 * instead.
 */
#include "framework/CLuaSandbox.h"

#include <lua.hpp>

#include <cctype>
#include <cstring>

// Lua's own matcher runs in C without reaching the count hook, so one backtracking pattern could run
// for hours. These functions match with the same pattern language and results, but count every
// matching step against the call's budget and the time limit. The budget must stop a backtracking
// pattern well before the export's time limit, so this file is compiled optimised in debug builds too
// (CMakeLists.txt). Errors leave through lua_error, so no
// frame here holds an object with a destructor.

namespace
{
constexpr int knMaxCaptures = 32;
// Limits how deeply Match may call itself, and with that the C stack one pattern can use.
constexpr int knMaxDepth = 200;
// Both marks are negative, so they cannot be mistaken for a length, which is zero or more.
constexpr std::ptrdiff_t knCaptureUnfinished = -1;
constexpr std::ptrdiff_t knCapturePosition = -2;
// Steps are handed to the sandbox in batches, so counting costs little.
constexpr int knStepBatch = 1024;
constexpr char kcEscape = '%';

// Character tests such as isalpha need values from 0 to 255, and a plain char may be negative for
// bytes above 127. Ranges in sets compare the same unsigned values.
unsigned char Byte(const char* p)
{
    return static_cast<unsigned char>(*p);
}

// A position as the string functions take it: negative counts from the end; the result is from 1.
std::size_t RelativeStart(lua_Integer nPosition, std::size_t uLength)
{
    // A positive position passes unchanged even beyond the end, so the callers compare it with the
    // length. With a length of 5, -2 gives 5 - 2 + 1 = 4, while 0 and -9 give 1.
    if (nPosition > 0)
        return std::size_t(nPosition);
    if (nPosition == 0 || nPosition < -lua_Integer(uLength))
        return 1;
    return std::size_t(lua_Integer(uLength) + nPosition + 1);
}

bool HasNoSpecials(const char* pPattern, std::size_t uLength)
{
    // strchr also finds the terminator of its list, so without the NUL test a zero byte in the
    // pattern would count as special. The length ends the loop, so text after a zero byte is
    // checked too.
    for (std::size_t i = 0; i < uLength; ++i)
    {
        if (std::strchr("^$*+?.([%-", pPattern[i]) != nullptr && pPattern[i] != '\0')
            return false;
    }
    return true;
}

// Tests the character after '%'. The class is looked up in lower case and the answer turned round
// for a capital, so %D accepts 'x' because %d refuses it. A character that names no class stands
// for itself, as in '%.', and returns before that turn.
bool MatchesClass(int c, int nClass)
{
    bool bResult = false;
    switch (std::tolower(nClass))
    {
    case 'a': bResult = std::isalpha(c) != 0; break;
    case 'c': bResult = std::iscntrl(c) != 0; break;
    case 'd': bResult = std::isdigit(c) != 0; break;
    case 'g': bResult = std::isgraph(c) != 0; break;
    case 'l': bResult = std::islower(c) != 0; break;
    case 'p': bResult = std::ispunct(c) != 0; break;
    case 's': bResult = std::isspace(c) != 0; break;
    case 'u': bResult = std::isupper(c) != 0; break;
    case 'w': bResult = std::isalnum(c) != 0; break;
    case 'x': bResult = std::isxdigit(c) != 0; break;
    case 'z': bResult = c == 0; break; // still accepted by Lua 5.4
    default: return nClass == c;
    }
    return std::isupper(nClass) != 0 ? !bResult : bResult;
}

// pSet points at '[', pSetEnd at its closing ']'.
bool MatchesSet(int c, const char* pSet, const char* pSetEnd)
{
    // The answer for a hit, false once the set starts with '^'. Running out of members gives the
    // opposite.
    bool bInSet = true;
    if (pSet[1] == '^')
    {
        bInSet = false;
        ++pSet;
    }
    // Walks the members: an escaped class, a range or a single character. In [a-z] the '-' makes a
    // range, whereas in [a-] nothing follows it inside the set and it is matched literally.
    while (++pSet < pSetEnd)
    {
        if (*pSet == kcEscape)
        {
            ++pSet;
            if (MatchesClass(c, Byte(pSet)))
                return bInSet;
        }
        else if (pSet[1] == '-' && pSet + 2 < pSetEnd)
        {
            pSet += 2;
            if (Byte(pSet - 2) <= c && c <= Byte(pSet))
                return bInSet;
        }
        else if (Byte(pSet) == c)
            return bInSet;
    }
    return !bInSet;
}
} // namespace

// State of one matching call. It has no constructor, so nothing in it is valid before Prepare.
// Captures below m_nLevel are in use; entries from there on hold leftovers and must not be read.
struct CLuaSandbox::SPatternMatch
{
    struct SCapture
    {
        const char* m_pStart;
        // Length in bytes, or one of the two negative marks: still open, or a '()' capture that
        // stands for a position.
        std::ptrdiff_t m_nLength;
    };

    const char* m_pSubject;
    // Subject and pattern may hold zero bytes, so their ends are kept as pointers and not found by
    // a terminator.
    const char* m_pSubjectEnd;
    const char* m_pPatternEnd;
    lua_State* m_pState;
    // Calls of Match still allowed; each running call holds one.
    int m_nDepthLeft;
    int m_nLevel;
    int m_nSteps;
    SCapture m_aCaptures[knMaxCaptures];

    void Prepare(lua_State* pState, const char* pSubject, std::size_t uSubject, const char* pPattern,
                 std::size_t uPattern)
    {
        m_pState = pState;
        m_pSubject = pSubject;
        m_pSubjectEnd = pSubject + uSubject;
        m_pPatternEnd = pPattern + uPattern;
        // The count starts here and not in Restart, so the work of many start places adds up to
        // full batches.
        m_nSteps = 0;
        Restart();
    }

    void Restart()
    {
        m_nLevel = 0;
        m_nDepthLeft = knMaxDepth;
    }

    void Step()
    {
        // 2500 steps make two charges of 1024 and leave 452 in the counter.
        if (++m_nSteps < knStepBatch)
            return;
        m_nSteps = 0;
        SandboxOf()->Spend(m_pState, knStepBatch, EStop::PatternBudget);
    }

    // The extra space of a Lua state holds the sandbox pointer. Lua gives a new coroutine a copy
    // of the main thread's extra space, so a pointer set there beforehand is found from coroutines
    // as well.
    CLuaSandbox* SandboxOf() const { return *static_cast<CLuaSandbox**>(lua_getextraspace(m_pState)); }

    // Finds the end of the single item at p, which is where a repetition sign would stand: for
    // '%a+' it answers the '+', for '[a-z]*' the '*'. The answer may equal m_pPatternEnd; reading
    // it then gives the zero byte Lua keeps behind each string.
    const char* ClassEnd(const char* p)
    {
        const char c = *p++;
        if (c == kcEscape)
        {
            if (p == m_pPatternEnd)
                luaL_error(m_pState, "malformed pattern (ends with '%%')");
            return p + 1;
        }
        if (c == '[')
        {
            if (*p == '^')
                ++p;
            // The first character of a set, even ']', belongs to it.
            do
            {
                if (p == m_pPatternEnd)
                    luaL_error(m_pState, "malformed pattern (missing ']')");
                // An escape takes the next character with it, so the ']' of '%]' does not close
                // the set.
                if (*(p++) == kcEscape && p < m_pPatternEnd)
                    ++p;
            } while (*p != ']');
            return p + 1;
        }
        return p;
    }

    // The subject's end matches no item, not even '.', which stops the repetition loops that call
    // this. pItemEnd is just past the item, so the closing ']' of a set lies one before it.
    bool MatchesOne(const char* s, const char* p, const char* pItemEnd) const
    {
        if (s >= m_pSubjectEnd)
            return false;
        const int c = Byte(s);
        switch (*p)
        {
        case '.': return true;
        case kcEscape: return MatchesClass(c, Byte(p + 1));
        case '[': return MatchesSet(c, p, pItemEnd - 1);
        default: return Byte(p) == c;
        }
    }

    // p points at the two delimiters after '%b'. For '%b()' on '(a(b)c)d' the count goes 1, 2, 1,
    // 0 and the answer points at the 'd'.
    const char* MatchBalance(const char* s, const char* p)
    {
        if (p + 1 >= m_pPatternEnd)
            luaL_error(m_pState, "malformed pattern (missing arguments to '%%b')");
        if (s >= m_pSubjectEnd || *s != *p)
            return nullptr;
        const char cOpen = p[0];
        const char cClose = p[1];
        int nOpen = 1;
        while (++s < m_pSubjectEnd)
        {
            Step();
            // The closer is tested first, so with equal delimiters, as in '%b||', the second one
            // ends the match instead of opening a deeper level.
            if (*s == cClose)
            {
                if (--nOpen == 0)
                    return s + 1;
            }
            else if (*s == cOpen)
                ++nOpen;
        }
        return nullptr;
    }

    // Takes as many repetitions as fit, then gives them back one at a time until the rest of the
    // pattern matches. 'a*ab' on 'aaab' first takes three, fails at the 'b', steps back to two and
    // succeeds. pItemEnd + 1 skips the repetition sign.
    const char* ExpandGreedy(const char* s, const char* p, const char* pItemEnd)
    {
        std::ptrdiff_t i = 0;
        while (MatchesOne(s + i, p, pItemEnd))
        {
            Step();
            ++i;
        }
        for (; i >= 0; --i)
        {
            if (const char* pEnd = Match(s + i, pItemEnd + 1))
                return pEnd;
        }
        return nullptr;
    }

    // Tries the rest first and takes one more character after each failure, so the shortest
    // repetition wins: '<.->' on '<a><b>' stops at the first '>'.
    const char* ExpandLazy(const char* s, const char* p, const char* pItemEnd)
    {
        for (;;)
        {
            if (const char* pEnd = Match(s, pItemEnd + 1))
                return pEnd;
            if (!MatchesOne(s, p, pItemEnd))
                return nullptr;
            // Every character a repetition moves over counts, as in ExpandGreedy.
            Step();
            ++s;
        }
    }

    // Opens the capture before matching the rest, since later parts of the pattern may close it or
    // refer to it. If the rest fails, the level is taken back so that the next alternative finds
    // the captures as they were.
    const char* StartCapture(const char* s, const char* p, std::ptrdiff_t nWhat)
    {
        if (m_nLevel >= knMaxCaptures)
            luaL_error(m_pState, "too many captures");
        m_aCaptures[m_nLevel].m_pStart = s;
        m_aCaptures[m_nLevel].m_nLength = nWhat;
        ++m_nLevel;
        const char* pEnd = Match(s, p);
        if (pEnd == nullptr)
            --m_nLevel;
        return pEnd;
    }

    const char* EndCapture(const char* s, const char* p)
    {
        // Looks for the innermost open capture: in '(a(b))' the first ')' closes the second
        // capture and the last ')' closes the first.
        int nOpen = m_nLevel - 1;
        while (nOpen >= 0 && m_aCaptures[nOpen].m_nLength != knCaptureUnfinished)
            --nOpen;
        if (nOpen < 0)
            luaL_error(m_pState, "invalid pattern capture");
        m_aCaptures[nOpen].m_nLength = s - m_aCaptures[nOpen].m_pStart;
        const char* pEnd = Match(s, p);
        // Reopens the capture on failure, because a caller further up may backtrack and reach this
        // ')' again at another place.
        if (pEnd == nullptr)
            m_aCaptures[nOpen].m_nLength = knCaptureUnfinished;
        return pEnd;
    }

    const char* MatchBackReference(const char* s, int cDigit)
    {
        // '%1' is index 0. '%0' gives -1 and is refused, as is a capture that is still open.
        const int nIndex = cDigit - '1';
        if (nIndex < 0 || nIndex >= m_nLevel || m_aCaptures[nIndex].m_nLength == knCaptureUnfinished)
            luaL_error(m_pState, "invalid capture index %%%d", nIndex + 1);
        const std::ptrdiff_t nLength = m_aCaptures[nIndex].m_nLength;
        // A position capture has a negative length and so matches nothing here. The remaining
        // length is checked before memcmp, which keeps the comparison inside the subject.
        if (nLength >= 0 && m_pSubjectEnd - s >= nLength &&
            std::memcmp(m_aCaptures[nIndex].m_pStart, s, std::size_t(nLength)) == 0)
            return s + nLength;
        return nullptr;
    }

    // Answers where the match of p from s ends, or null. Plain items advance in the loop and cost
    // no depth. Captures and repetitions recurse into the rest of the pattern, so when such a call
    // succeeds its answer is final and the loop is left.
    const char* Match(const char* s, const char* p)
    {
        if (m_nDepthLeft-- == 0)
            luaL_error(m_pState, "pattern too complex");
        Step();
        while (p != m_pPatternEnd && s != nullptr)
        {
            if (*p == '(')
            {
                s = p[1] == ')' ? StartCapture(s, p + 2, knCapturePosition)
                                : StartCapture(s, p + 1, knCaptureUnfinished);
                break;
            }
            if (*p == ')')
            {
                s = EndCapture(s, p + 1);
                break;
            }
            // '$' is an anchor at the very end of the pattern; elsewhere it falls through to the
            // literal comparison.
            if (*p == '$' && p + 1 == m_pPatternEnd)
            {
                s = s == m_pSubjectEnd ? s : nullptr;
                break;
            }
            if (*p == kcEscape && p[1] == 'b')
            {
                s = MatchBalance(s, p + 2);
                if (s != nullptr)
                    p += 4;
                continue;
            }
            if (*p == kcEscape && p[1] == 'f')
            {
                p += 2;
                if (*p != '[')
                    luaL_error(m_pState, "missing '[' after '%%f' in pattern");
                const char* pItemEnd = ClassEnd(p);
                // Outside the subject a neighbour counts as a zero byte, so a frontier can lie at
                // either end. On '12ab', '%f[%a]' holds before the 'a', where '2' is outside the
                // set and 'a' inside, and it consumes nothing.
                const int cBefore = s == m_pSubject ? '\0' : Byte(s - 1);
                const int cAt = s < m_pSubjectEnd ? Byte(s) : '\0';
                if (!MatchesSet(cBefore, p, pItemEnd - 1) && MatchesSet(cAt, p, pItemEnd - 1))
                    p = pItemEnd;
                else
                    s = nullptr;
                continue;
            }
            if (*p == kcEscape && std::isdigit(Byte(p + 1)) != 0)
            {
                s = MatchBackReference(s, Byte(p + 1));
                if (s != nullptr)
                    p += 2;
                continue;
            }
            const char* pItemEnd = ClassEnd(p);
            // Also reached at the subject's end, where no item matches: 'x*' must still be skipped
            // there for an empty repetition to succeed.
            if (!MatchesOne(s, p, pItemEnd))
            {
                // Items that may match nothing let the rest try here.
                if (*pItemEnd == '*' || *pItemEnd == '?' || *pItemEnd == '-')
                {
                    p = pItemEnd + 1;
                    continue;
                }
                s = nullptr;
                break;
            }
            if (*pItemEnd == '?')
            {
                // Prefers to use the character. If the rest then fails, the loop goes on from the
                // same s as though the item were absent.
                if (const char* pEnd = Match(s + 1, pItemEnd + 1))
                    s = pEnd;
                else
                {
                    p = pItemEnd + 1;
                    continue;
                }
                break;
            }
            if (*pItemEnd == '+')
            {
                // One repetition is already matched, so the greedy count starts behind it and may
                // drop to zero.
                s = ExpandGreedy(s + 1, p, pItemEnd);
                break;
            }
            if (*pItemEnd == '*')
            {
                s = ExpandGreedy(s, p, pItemEnd);
                break;
            }
            if (*pItemEnd == '-')
            {
                s = ExpandLazy(s, p, pItemEnd);
                break;
            }
            ++s;
            p = pItemEnd;
        }
        // Every way out of the loop, bar an error, ends here and gives back the level taken on
        // entry. A return from inside the loop would lose it.
        ++m_nDepthLeft;
        return s;
    }

    // Pushes capture i (the whole match for i = 0 without captures); answers its length, or
    // knCapturePosition when it pushed a position.
    std::ptrdiff_t CaptureText(int i, const char* s, const char* pEnd, const char** ppText)
    {
        // In a replacement, '%1' thus means the whole match when the pattern has no captures,
        // while '%2' raises the error.
        if (i >= m_nLevel)
        {
            if (i != 0)
                luaL_error(m_pState, "invalid capture index %%%d", i + 1);
            *ppText = s;
            return pEnd - s;
        }
        const std::ptrdiff_t nLength = m_aCaptures[i].m_nLength;
        *ppText = m_aCaptures[i].m_pStart;
        // A pattern such as '(a' can match to its end with the capture still open; that is caught
        // here, when the text is asked for.
        if (nLength == knCaptureUnfinished)
            luaL_error(m_pState, "unfinished capture");
        else if (nLength == knCapturePosition)
            lua_pushinteger(m_pState, (m_aCaptures[i].m_pStart - m_pSubject) + 1);
        return nLength;
    }

    // Leaves one value on the stack for either kind of capture: CaptureText has already pushed a
    // position, so only text is pushed here.
    void PushCapture(int i, const char* s, const char* pEnd)
    {
        const char* pText = nullptr;
        const std::ptrdiff_t nLength = CaptureText(i, s, pEnd, &pText);
        if (nLength != knCapturePosition)
            lua_pushlstring(m_pState, pText, std::size_t(nLength));
    }

    // With s null only the captures, never the whole match.
    int PushCaptures(const char* s, const char* pEnd)
    {
        // FindOrMatch passes null for a find because it has pushed the two positions itself;
        // without captures nothing is added to them.
        const int nCaptures = m_nLevel == 0 && s != nullptr ? 1 : m_nLevel;
        luaL_checkstack(m_pState, nCaptures, "too many captures");
        for (int i = 0; i < nCaptures; ++i)
            PushCapture(i, s, pEnd);
        return nCaptures;
    }

    void AddReplacementText(luaL_Buffer* pBuffer, const char* s, const char* pEnd)
    {
        std::size_t uLength = 0;
        // A number argument is turned into text in place, so the pointer stays valid while the
        // value remains at index 3.
        const char* pText = lua_tolstring(m_pState, 3, &uLength);
        const char* pTextEnd = pText + uLength;
        while (const char* pEscape = static_cast<const char*>(std::memchr(pText, kcEscape, pTextEnd - pText)))
        {
            luaL_addlstring(pBuffer, pText, pEscape - pText);
            // A '%' at the very end reads the zero byte behind the string and so reaches the error
            // below.
            const char c = pEscape[1];
            if (c == kcEscape)
                luaL_addchar(pBuffer, c);
            else if (c == '0')
                luaL_addlstring(pBuffer, s, pEnd - s);
            else if (std::isdigit(static_cast<unsigned char>(c)) != 0)
            {
                const char* pCapture = nullptr;
                const std::ptrdiff_t nLength = CaptureText(c - '1', s, pEnd, &pCapture);
                // A position lies on the stack as a number; luaL_addvalue pops it and appends its
                // digits.
                if (nLength == knCapturePosition)
                    luaL_addvalue(pBuffer);
                else
                    luaL_addlstring(pBuffer, pCapture, std::size_t(nLength));
            }
            else
                luaL_error(m_pState, "invalid use of '%c' in replacement string", kcEscape);
            pText = pEscape + 2;
        }
        luaL_addlstring(pBuffer, pText, pTextEnd - pText);
    }

    // Adds the replacement of the match s..pEnd; answers whether it differs from the match.
    bool AddReplacement(luaL_Buffer* pBuffer, const char* s, const char* pEnd, int nType)
    {
        if (nType == LUA_TFUNCTION)
        {
            lua_pushvalue(m_pState, 3);
            const int nCaptures = PushCaptures(s, pEnd);
            lua_call(m_pState, nCaptures, 1);
        }
        else if (nType == LUA_TTABLE)
        {
            PushCapture(0, s, pEnd);
            lua_gettable(m_pState, 3);
        }
        else
        {
            // Replacement text counts as a change without being compared to the match.
            AddReplacementText(pBuffer, s, pEnd);
            return true;
        }
        // nil or false keeps the matched text, so a table may list just the words it wants
        // replaced.
        if (!lua_toboolean(m_pState, -1))
        {
            lua_pop(m_pState, 1);
            luaL_addlstring(pBuffer, s, pEnd - s);
            return false;
        }
        // lua_isstring accepts numbers too, and luaL_addvalue turns them into text.
        if (!lua_isstring(m_pState, -1))
            luaL_error(m_pState, "invalid replacement value (a %s)", luaL_typename(m_pState, -1));
        luaL_addvalue(pBuffer);
        return true;
    }
};

namespace
{
// Progress of one gmatch loop, kept in a userdata between calls. Its pointers lead into strings it
// does not own.
struct SGmatchState
{
    const char* m_pNext;
    const char* m_pPattern;
    const char* m_pLastMatch;
    std::size_t m_uSubject;
    std::size_t m_uPattern;
};
} // namespace

// Plain search: memchr jumps to the next place with the right first byte and memcmp checks the
// rest.
const char* CLuaSandbox::FindPlain(lua_State* pState, const char* pSubject, std::size_t uSubject, const char* pText,
                                   std::size_t uText)
{
    // Empty text is found at once where the search starts; the code below reads pText[0] and needs
    // at least one byte.
    if (uText == 0)
        return pSubject;
    if (uText > uSubject)
        return nullptr;
    // A long text that almost matches at every place costs its length each time, so every place
    // tried counts a step per 64 bytes compared.
    const std::int64_t nStepsPerPlace = 1 + std::int64_t(uText / 64);
    std::int64_t nSteps = 0;
    // The last place where the text still fits. The length test above keeps this subtraction from
    // wrapping.
    const char* pLast = pSubject + (uSubject - uText);
    for (const char* p = pSubject; p <= pLast; ++p)
    {
        p = static_cast<const char*>(std::memchr(p, pText[0], std::size_t(pLast - p) + 1));
        if (p == nullptr)
            return nullptr;
        // Text of 200 bytes costs 1 + 3 = 4 steps a place, so a charge goes out after 256 places.
        nSteps += nStepsPerPlace;
        if (nSteps >= knStepBatch)
        {
            (*static_cast<CLuaSandbox**>(lua_getextraspace(pState)))->Spend(pState, nSteps, EStop::PatternBudget);
            nSteps = 0;
        }
        if (std::memcmp(p + 1, pText + 1, uText - 1) == 0)
            return p;
    }
    return nullptr;
}

// Shared body of find and match: find answers the first and last position followed by any
// captures, match the captures or else the whole match.
int CLuaSandbox::FindOrMatch(lua_State* pState, bool bFind)
{
    std::size_t uSubject = 0;
    std::size_t uPattern = 0;
    const char* pSubject = luaL_checklstring(pState, 1, &uSubject);
    const char* pPattern = luaL_checklstring(pState, 2, &uPattern);
    const std::size_t uStart = RelativeStart(luaL_optinteger(pState, 3, 1), uSubject) - 1;
    // A start just behind the last character is allowed, since an empty match fits there: finding
    // '' in 'abc' from 4 gives 4 and 3, from 5 it fails.
    if (uStart > uSubject)
    {
        luaL_pushfail(pState);
        return 1;
    }
    if (bFind && (lua_toboolean(pState, 4) || HasNoSpecials(pPattern, uPattern)))
    {
        if (const char* pAt = FindPlain(pState, pSubject + uStart, uSubject - uStart, pPattern, uPattern))
        {
            // 'll' in 'hello' lies at offset 2, so the answers are 3 and 2 + 2 = 4, counted from 1
            // with the end included.
            lua_pushinteger(pState, lua_Integer(pAt - pSubject) + 1);
            lua_pushinteger(pState, lua_Integer(pAt - pSubject) + lua_Integer(uPattern));
            return 2;
        }
        luaL_pushfail(pState);
        return 1;
    }
    // The anchor is removed here because Match treats '^' as an ordinary character; it then limits
    // the loop below to one attempt.
    const bool bAnchored = *pPattern == '^';
    if (bAnchored)
    {
        ++pPattern;
        --uPattern;
    }
    SPatternMatch match;
    match.Prepare(pState, pSubject, uSubject, pPattern, uPattern);
    const char* s = pSubject + uStart;
    // The test comes after the body and lets s reach the subject's end, so empty matches are tried
    // there and an empty subject still gets one attempt.
    do
    {
        match.Restart();
        if (const char* pEnd = match.Match(s, pPattern))
        {
            if (!bFind)
                return match.PushCaptures(s, pEnd);
            lua_pushinteger(pState, lua_Integer(s - pSubject) + 1);
            lua_pushinteger(pState, lua_Integer(pEnd - pSubject));
            return match.PushCaptures(nullptr, nullptr) + 2;
        }
    } while (s++ < match.m_pSubjectEnd && !bAnchored);
    luaL_pushfail(pState);
    return 1;
}

int CLuaSandbox::LuaFind(lua_State* pState)
{
    return FindOrMatch(pState, true);
}

int CLuaSandbox::LuaMatch(lua_State* pState)
{
    return FindOrMatch(pState, false);
}

// Does no matching itself: it packs subject, pattern and progress into a closure, and each call of
// that closure looks for the next match. A leading '^' is not stripped, so here it is matched as a
// character.
int CLuaSandbox::LuaGmatch(lua_State* pState)
{
    std::size_t uSubject = 0;
    std::size_t uPattern = 0;
    const char* pSubject = luaL_checklstring(pState, 1, &uSubject);
    const char* pPattern = luaL_checklstring(pState, 2, &uPattern);
    std::size_t uStart = RelativeStart(luaL_optinteger(pState, 3, 1), uSubject) - 1;
    // The iterator keeps both strings as upvalues, so the pointers stay valid.
    lua_settop(pState, 2);
    auto* pIterator = static_cast<SGmatchState*>(lua_newuserdatauv(pState, sizeof(SGmatchState), 0));
    // Any start beyond the end becomes one place past it, where the iterator's loop ends at once.
    if (uStart > uSubject)
        uStart = uSubject + 1;
    pIterator->m_pNext = pSubject + uStart;
    pIterator->m_pPattern = pPattern;
    pIterator->m_pLastMatch = nullptr;
    pIterator->m_uSubject = uSubject;
    pIterator->m_uPattern = uPattern;
    lua_pushcclosure(pState, &CLuaSandbox::LuaGmatchNext, 3);
    return 1;
}

int CLuaSandbox::LuaGmatchNext(lua_State* pState)
{
    auto* pIterator = static_cast<SGmatchState*>(lua_touserdata(pState, lua_upvalueindex(3)));
    const char* pSubject = lua_tostring(pState, lua_upvalueindex(1));
    SPatternMatch match;
    match.Prepare(pState, pSubject, pIterator->m_uSubject, pIterator->m_pPattern, pIterator->m_uPattern);
    for (const char* s = pIterator->m_pNext; s <= match.m_pSubjectEnd; ++s)
    {
        match.Restart();
        const char* pEnd = match.Match(s, pIterator->m_pPattern);
        // A match that ends where the last one ended is refused; otherwise '%a*' on 'abc' would
        // answer 'abc' and then an empty string at its end.
        if (pEnd != nullptr && pEnd != pIterator->m_pLastMatch)
        {
            pIterator->m_pNext = pEnd;
            pIterator->m_pLastMatch = pEnd;
            return match.PushCaptures(s, pEnd);
        }
    }
    // Returning no value ends a generic for. m_pNext is unchanged, so a further call searches the
    // same tail again.
    return 0;
}

// Copies the subject into a buffer piece by piece with the matches replaced. For an empty pattern
// on 'ab' with '-', the loop alternates between an empty match and a copied character and gives
// '-a-b-' with 3 replacements.
int CLuaSandbox::LuaGsub(lua_State* pState)
{
    std::size_t uSubject = 0;
    std::size_t uPattern = 0;
    const char* pSubject = luaL_checklstring(pState, 1, &uSubject);
    const char* pPattern = luaL_checklstring(pState, 2, &uPattern);
    const int nType = lua_type(pState, 3);
    // Ends of accepted matches move forward, so a subject of n bytes has at most n + 1 of them and
    // the default limits nothing. Zero or less leaves the subject as it is. The argument is read
    // before the buffer exists, as the buffer may take stack slots of its own.
    const lua_Integer nMaxReplacements = luaL_optinteger(pState, 4, lua_Integer(uSubject) + 1);
    luaL_argexpected(pState,
                     nType == LUA_TNUMBER || nType == LUA_TSTRING || nType == LUA_TFUNCTION || nType == LUA_TTABLE,
                     3, "string/function/table");
    const bool bAnchored = *pPattern == '^';
    if (bAnchored)
    {
        ++pPattern;
        --uPattern;
    }
    luaL_Buffer buffer;
    luaL_buffinit(pState, &buffer);
    SPatternMatch match;
    match.Prepare(pState, pSubject, uSubject, pPattern, uPattern);
    const char* s = pSubject;
    const char* pLastMatch = nullptr;
    lua_Integer nReplacements = 0;
    bool bChanged = false;
    while (nReplacements < nMaxReplacements)
    {
        match.Restart();
        const char* pEnd = match.Match(s, pPattern);
        if (pEnd != nullptr && pEnd != pLastMatch)
        {
            ++nReplacements;
            // AddReplacement stands first so that it runs for every match; with bChanged in front,
            // the short circuit would skip it after the first change.
            bChanged = match.AddReplacement(&buffer, s, pEnd, nType) || bChanged;
            s = pLastMatch = pEnd;
        }
        else if (s < match.m_pSubjectEnd)
            luaL_addchar(&buffer, *s++);
        else
            break;
        // With an anchor one attempt is made at the start; after a change the rest of the subject
        // is appended below.
        if (bAnchored)
            break;
    }
    // If every replacement kept its match, the subject itself is returned and the buffer dropped,
    // which saves creating an equal string.
    if (!bChanged)
        lua_pushvalue(pState, 1);
    else
    {
        luaL_addlstring(&buffer, s, match.m_pSubjectEnd - s);
        luaL_pushresult(&buffer);
    }
    lua_pushinteger(pState, nReplacements);
    return 2;
}
