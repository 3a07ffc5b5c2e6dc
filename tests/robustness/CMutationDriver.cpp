/*
 * Feeds damaged copies of one valid file to a reader and reports which input broke it. Run walks a
 * range of indexes, Input builds the bytes for an index, and the caller's function loads them.
 * Input depends only on the index, the reader's name, the file, its format and the window, so one
 * index can be rebuilt without the ones before it. The description of the current input lives in a
 * fixed global buffer that Run fills before each load, where the signal handler, the sanitizer
 * callback and CurrentInput can read it.
 */
#include "tests/robustness/CMutationDriver.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace
{

// What is being read, for the reports of crashes and time-outs, which cannot allocate.
char g_szMutationInput[512] = "no input";

void WriteMutationInput(const char* szWhat)
{
    // Uses write and strlen alone, because a signal handler may run while the heap or stdio is in
    // a broken or locked state. The odd cast silences the warning about an unused result.
    const auto Write = [](const char* sz) { (void)!write(STDERR_FILENO, sz, std::strlen(sz)); };
    Write(szWhat);
    Write(g_szMutationInput);
    Write("\n");
}

void MutationCrashHandler(int nSignal)
{
    if (nSignal == SIGALRM)
    {
        WriteMutationInput("\nAn input took longer than ARBORVANE_MUTATION_SECONDS: ");
        // Leaves at once, without exit handlers or flushing, which could hang on whatever the
        // stuck reader holds.
        _exit(124);
    }
    WriteMutationInput("\nThe reader crashed on ");
    // The default action is restored before raising again, so the process ends with the original
    // signal, as its parent expects, and does not come back into this handler.
    std::signal(nSignal, SIG_DFL);
    std::raise(nSignal);
}

#if defined(__SANITIZE_ADDRESS__)
void MutationSanitizerDeath()
{
    WriteMutationInput("\nThe sanitizer stopped the reader on ");
}
#endif

void InstallMutationCrashReport()
{
    // The initializer of a static local runs once, so the handlers are installed by the first Run
    // and later drivers leave them alone.
    static const bool bInstalled = [] {
        for (int nSignal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM})
            std::signal(nSignal, &MutationCrashHandler);
#if defined(__SANITIZE_ADDRESS__)
        __sanitizer_set_death_callback(&MutationSanitizerDeath);
#endif
        return true;
    }();
    (void)bInstalled;
}

// An unset or empty variable gives the default. Text without a leading number reads as 0, which
// for the count means that no input is tried.
std::uint64_t MutationSetting(const char* szName, std::uint64_t uDefault)
{
    const char* szValue = std::getenv(szName);
    if (szValue == nullptr || *szValue == '\0')
        return uDefault;
    return std::strtoull(szValue, nullptr, 10);
}

// FNV-1a: each reader draws its own mutations.
std::uint64_t MutationNameSeed(const std::string& strName)
{
    std::uint64_t uHash = 1469598103934665603ull;
    for (unsigned char c : strName)
        uHash = (uHash ^ c) * 1099511628211ull;
    return uHash;
}

// Edge values as text: 1e39 overflows a float but not a double, 4294967295 fits 32 bits only
// unsigned, and the run of nines fits no 64-bit integer.
constexpr std::array<const char*, 16> kaszMutationNumbers = {
    "nan", "-nan", "inf", "-inf", "1e39", "-1e39", "3.4e38", "1e-45", "2147483647", "4294967295",
    "-2147483648", "0", "1", "-1", "99999999999999999999", "18446744073709551615"};
constexpr std::array<std::uint32_t, 5> kauMutationCounts = {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u};
constexpr std::array<std::uint64_t, 4> kauMutationWideCounts = {0u, 1u, 0x7FFFFFFFFFFFFFFFull,
                                                                 0xFFFFFFFFFFFFFFFFull};

// Raw bytes: the scan runs over the whole window for every number replaced.
bool MutationNumberStart(const char* pBytes, qsizetype nSize, qsizetype i)
{
    // Checks the upper bound itself, so a sign or point as the last byte may ask about i + 1. The
    // index i must lie inside the buffer, since the byte there is read directly.
    const auto IsDigit = [pBytes, nSize](qsizetype k) { return k < nSize && pBytes[k] >= '0' && pBytes[k] <= '9'; };
    const bool bStarts = IsDigit(i) || ((pBytes[i] == '-' || pBytes[i] == '.') && IsDigit(i + 1));
    if (!bStarts || i == 0)
        return bStarts;
    // Keeps digits inside a word or number from counting: in "a1 2.5 -3" the 1 and the 5 are
    // passed over, while the 2, the minus and the 3 are starts. The cast matters because isalnum
    // is undefined for negative char values.
    const char cBefore = pBytes[i - 1];
    return !std::isalnum(static_cast<unsigned char>(cBefore)) && cBefore != '.' && cBefore != '_';
}

} // namespace

// The seed is taken from the member, as the parameter has been moved from by then. This relies on
// m_strReader being declared before m_uReaderSeed.
CMutationDriver::CMutationDriver(std::string strReader, QByteArray original, EFormat eFormat)
    : m_strReader(std::move(strReader)), m_original(std::move(original)), m_eFormat(eFormat),
      m_uReaderSeed(MutationNameSeed(m_strReader))
{
    if (m_eFormat != eBinary)
        m_anOriginalNumbers = NumberStarts(m_original);
}

void CMutationDriver::SetWindow(qsizetype nStart, qsizetype nEnd)
{
    // Both ends are forced into the file and into order: for 100 bytes, 80 and 50 give the empty
    // window [80, 80). A negative end also gives an empty window here, not the whole file that the
    // initial -1 means.
    m_nWindowStart = std::clamp<qsizetype>(nStart, 0, m_original.size());
    m_nWindowEnd = std::clamp<qsizetype>(nEnd, m_nWindowStart, m_original.size());
    // The cached starts belong to the old window and have to be found again.
    if (m_eFormat != eBinary)
        m_anOriginalNumbers = NumberStarts(m_original);
}

QByteArray CMutationDriver::Input(std::uint64_t uIndex) const
{
    // Every fourth input is the file cut short, at lengths spread over the file from the first
    // cuts on, every length once a run is long enough.
    const std::uint64_t uSize = std::uint64_t(m_original.size());
    // Cuts apply to the whole file whatever the window. Once the lengths are used up, these
    // indexes fall through to the mutations, as they do at once for an empty file.
    if (uIndex % 4 == 0 && uIndex / 4 < uSize)
    {
        // A prime stride visits each length from 0 to size - 1 once unless the size is a multiple
        // of it, and then the plain count is used. For 10000 bytes, index 8 is cut 2: 2 * 7919 %
        // 10000 = 5838 bytes kept.
        constexpr std::uint64_t kuStride = 7919;
        const std::uint64_t uCut = uIndex / 4;
        return m_original.left(qsizetype(uSize % kuStride != 0 ? uCut * kuStride % uSize : uCut));
    }

    // A new generator for each index, not one carried through the run, is what lets a single index
    // be reproduced.
    std::mt19937_64 random(m_uReaderSeed ^ (uIndex * 0x9E3779B97F4A7C15ull));
    QByteArray bytes = m_original;
    // When MutateXml fails it has left the bytes alone, so the steps below still start from the
    // original.
    if (m_eFormat == eXml && random() % 4 == 0 && MutateXml(bytes, random()))
        return bytes;
    const int nSteps = 1 + int(random() % 3);
    for (int i = 0; i < nSteps; ++i)
    {
        if (m_eFormat != eBinary && random() % 4 == 0 && ReplaceNumber(bytes, random(), i == 0))
            continue;
        // Drawn in a statement of its own: the order in which two arguments are evaluated is not
        // fixed, and two draws inside the call could swap between compilers and change the input
        // for an index.
        const std::uint64_t uChoice = random();
        MutateBytes(bytes, random(), uChoice);
    }
    return bytes;
}

void CMutationDriver::MutateBytes(QByteArray& bytes, std::uint64_t uRandom, std::uint64_t uChoice) const
{
    // The window as it lies in the bytes so far: earlier steps may have moved its end.
    const qsizetype nStart = std::min(m_nWindowStart, bytes.size());
    // The end moves with the change in size: a window ending at 60 in a 100 byte file ends at 70
    // after 10 bytes were inserted. The clamp keeps it between the start and the current size.
    const qsizetype nEnd =
        std::clamp(m_nWindowEnd < 0 ? bytes.size() : m_nWindowEnd + bytes.size() - m_original.size(), nStart,
                   bytes.size());
    const qsizetype nSpan = nEnd - nStart;
    // An empty span leaves nAt at the window start. Insertions still work there, while the cases
    // that change or delete a byte test nSpan first.
    const qsizetype nAt = nStart + (nSpan > 0 ? qsizetype(uRandom % std::uint64_t(nSpan)) : 0);
    const qsizetype nLength = 1 + qsizetype((uRandom >> 32) % 64);
    switch (uChoice % 7)
    {
    case 0: // bit flips
        if (nSpan > 0)
            bytes[nAt] = char(bytes[nAt] ^ char(1u << ((uRandom >> 40) % 8)));
        break;
    case 1: // a byte inserted
        bytes.insert(nAt, char(uRandom >> 48));
        break;
    case 2: // a byte deleted
        if (nSpan > 0)
            bytes.remove(nAt, 1);
        break;
    case 3: // a block of the file copied elsewhere
        if (!m_original.isEmpty())
        {
            // The block may come from anywhere in the original, also outside the window, and mid
            // shortens it at the end of the file.
            const qsizetype nFrom = qsizetype((uRandom >> 20) % std::uint64_t(m_original.size()));
            bytes.insert(nAt, m_original.mid(nFrom, nLength));
        }
        break;
    case 4: // a block deleted
        // The length is capped so that a deletion never reaches past the window.
        if (nSpan > 0)
            bytes.remove(nAt, std::min(nLength, nEnd - nAt));
        break;
    case 5: // a 32-bit count or length, aligned half of the time
    {
        // Rounds down to a multiple of 4 from the start of the file, 14 to 12, which can fall
        // before the window; hence the test against nStart below.
        const qsizetype nWord = (uRandom & 0x100) != 0 ? nAt & ~qsizetype(3) : nAt;
        if (nWord >= nStart && nWord + 4 <= nEnd)
        {
            const std::uint32_t uValue = kauMutationCounts[(uRandom >> 12) % kauMutationCounts.size()];
            // Goes through memcpy because the position may be unaligned. The non-const data()
            // first detaches the array, so the shared m_original stays unchanged.
            std::memcpy(bytes.data() + nWord, &uValue, 4);
        }
        break;
    }
    default: // a 64-bit one
        if (nAt + 8 <= nEnd)
        {
            const std::uint64_t uValue = kauMutationWideCounts[(uRandom >> 12) % kauMutationWideCounts.size()];
            std::memcpy(bytes.data() + nAt, &uValue, 8);
        }
        break;
    }
}

std::vector<qsizetype> CMutationDriver::NumberStarts(const QByteArray& bytes) const
{
    const qsizetype nStart = std::min(m_nWindowStart, bytes.size());
    const qsizetype nEnd = m_nWindowEnd < 0 ? bytes.size() : std::min(m_nWindowEnd, bytes.size());
    std::vector<qsizetype> anStarts;
    const char* pBytes = bytes.constData();
    const qsizetype nSize = bytes.size();
    // The window limits where a number may start, but its neighbours are judged in the whole
    // buffer: a window that opens on the 2 of "123" finds no start there.
    for (qsizetype i = nStart; i < nEnd; ++i)
        if (MutationNumberStart(pBytes, nSize, i))
            anStarts.push_back(i);
    return anStarts;
}

bool CMutationDriver::ReplaceNumber(QByteArray& bytes, std::uint64_t uChoice, bool bOriginal) const
{
    // bOriginal: no step has changed the bytes yet.
    std::vector<qsizetype> anScanned;
    if (!bOriginal)
        anScanned = NumberStarts(bytes);
    const std::vector<qsizetype>& anStarts = bOriginal ? m_anOriginalNumbers : anScanned;
    // False tells Input that nothing was changed, and it makes a byte mutation for this step in
    // its place.
    if (anStarts.empty())
        return false;
    const qsizetype nAt = anStarts[uChoice % anStarts.size()];
    qsizetype nTo = nAt + 1;
    // Takes in the rest of the number, so "12.5e3," is replaced up to the comma. The test for a
    // zero byte is needed because strchr also finds the terminator of its own list.
    while (nTo < bytes.size() && std::strchr("0123456789.eE+-", bytes[nTo]) != nullptr && bytes[nTo] != '\0')
        ++nTo;
    bytes.replace(nAt, nTo - nAt, kaszMutationNumbers[(uChoice >> 32) % kaszMutationNumbers.size()]);
    return true;
}

bool CMutationDriver::MutateXml(QByteArray& bytes, std::uint64_t uChoice) const
{
    pugi::xml_document document;
    if (!document.load_buffer(bytes.constData(), std::size_t(bytes.size())))
        return false;
    // No shift of the window end is needed, as Input calls this before any other step has changed
    // the size.
    const qsizetype nEnd = m_nWindowEnd < 0 ? bytes.size() : m_nWindowEnd;
    std::vector<pugi::xml_node> aElements;
    // The root only seeds the stack and is never a candidate, so it cannot be removed or doubled.
    // An explicit stack also keeps deep nesting from using up the call stack.
    std::vector<pugi::xml_node> aStack{document.document_element()};
    while (!aStack.empty())
    {
        const pugi::xml_node node = aStack.back();
        aStack.pop_back();
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        {
            if (child.type() != pugi::node_element)
                continue;
            // Pushed even when it starts outside the window, because elements inside it may start
            // within.
            aStack.push_back(child);
            if (child.offset_debug() >= m_nWindowStart && child.offset_debug() < nEnd)
                aElements.push_back(child);
        }
    }
    if (aElements.empty())
        return false;
    pugi::xml_node element = aElements[uChoice % aElements.size()];
    pugi::xml_node parent = element.parent();
    switch ((uChoice >> 32) % 3)
    {
    case 0:
        parent.insert_copy_after(element, element);
        break;
    case 1:
        parent.remove_child(element);
        break;
    default:
        // Trades places with the sibling before it, or the one after if it comes first. An only
        // child stays put, and the result still counts as a mutation.
        if (pugi::xml_node previous = element.previous_sibling())
            parent.insert_move_before(element, previous);
        else if (pugi::xml_node next = element.next_sibling())
            parent.insert_move_after(element, next);
        break;
    }
    std::ostringstream stream;
    // The whole document is written anew without indentation, so layout can differ from the
    // original outside the chosen element too.
    document.save(stream, "", pugi::format_raw);
    const std::string strText = stream.str();
    bytes = QByteArray(strText.data(), qsizetype(strText.size()));
    return true;
}

// Has to be called from inside a running test, because the results of that test are consulted to
// see whether the reader's checks held.
CMutationDriver::STally CMutationDriver::Run(std::uint64_t uDefaultCount,
                                             const std::function<bool(const QByteArray&)>& load) const
{
    InstallMutationCrashReport();
    // A long run gives each reader a process of its own.
    const char* szOnly = std::getenv("ARBORVANE_MUTATION_READER");
    // A reader that is not the selected one returns a tally of zeros, so callers cannot count on
    // inputs having been tried.
    if (szOnly != nullptr && *szOnly != '\0' && m_strReader != szOnly)
        return STally();
    const std::uint64_t uCount = MutationSetting("ARBORVANE_MUTATIONS", uDefaultCount);
    const std::uint64_t uFirst = MutationSetting("ARBORVANE_MUTATION_FIRST", 0);
    const unsigned uSeconds = unsigned(MutationSetting("ARBORVANE_MUTATION_SECONDS", 0));
    const char* szDump = std::getenv("ARBORVANE_MUTATION_DUMP");
    const std::string strDump = szDump != nullptr ? szDump : "";
    STally tally;
    for (std::uint64_t i = uFirst; i < uFirst + uCount; ++i)
    {
        // Filled before the input is built and read, so a crash in either finds the right index in
        // the buffer.
        std::snprintf(g_szMutationInput, sizeof(g_szMutationInput),
                      "%s input %llu (ARBORVANE_MUTATION_FIRST=%llu ARBORVANE_MUTATIONS=1 reproduces it)",
                      m_strReader.c_str(), static_cast<unsigned long long>(i), static_cast<unsigned long long>(i));
        const QByteArray input = Input(i);
        if (!strDump.empty())
        {
            // Each input overwrites the last and the file is closed before the load, so after a
            // crash it holds the input that caused it. If it cannot be opened, the run goes on
            // without a dump.
            if (std::FILE* pDump = std::fopen(strDump.c_str(), "wb"))
            {
                std::fwrite(input.constData(), 1, std::size_t(input.size()), pDump);
                std::fclose(pDump);
            }
        }
        const int nPartsBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        // The alarm covers the load alone and is cancelled right after it. With 0 seconds no alarm
        // is set.
        if (uSeconds > 0)
            alarm(uSeconds);
        const bool bLoaded = load(input);
        if (uSeconds > 0)
            alarm(0);
        ++tally.m_uTried;
        ++(bLoaded ? tally.m_uLoaded : tally.m_uRefused);
        // A failed expectation adds a part to the test's result, so a higher count than before the
        // load means this input broke a check, whether or not it loaded.
        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > nPartsBefore)
        {
            ADD_FAILURE() << "Failed on " << g_szMutationInput;
            break;
        }
        if (uCount >= 100000 && (i - uFirst + 1) % 100000 == 0)
            std::printf("%s: %llu inputs tried\n", m_strReader.c_str(), static_cast<unsigned long long>(i - uFirst + 1));
    }
    // Cleared so that a crash later in the process is not blamed on the last input. The failure
    // message above has already copied the text.
    std::snprintf(g_szMutationInput, sizeof(g_szMutationInput), "no input");
    std::printf("%s: %llu inputs tried, %llu refused, %llu loaded\n", m_strReader.c_str(),
                static_cast<unsigned long long>(tally.m_uTried), static_cast<unsigned long long>(tally.m_uRefused),
                static_cast<unsigned long long>(tally.m_uLoaded));
    std::fflush(stdout);
    return tally;
}

const char* CMutationDriver::CurrentInput()
{
    // Points at the shared buffer, whose text changes with the next input; copy it to keep it.
    return g_szMutationInput;
}
