/*
 * Checks the estimate of how much heap a document will need, and the warmer that brings that much
 * of the heap into memory ahead of use. The estimate is compared for the same text stored plain
 * and compressed, and for small, empty and absent files. The second test depends on glibc's heap
 * and on the kernel's page reports, so it is built only where both can be relied on. It starts the
 * test program again as a fresh child, and the measuring happens there.
 */
#include "app/CMainHeapWarmer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <malloc.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#endif

namespace
{
// Gives text of exactly uBytes characters. uBytes must be at least 45, the length of the
// 33-character opening and the 12-character closing tag together.
std::string DocumentText(std::size_t uBytes)
{
    std::string strText = "<?xml version=\"1.0\"?>\n<Arborvane>";
    // An item line takes 26 characters plus its digits, 33 for a seven-digit number, so stopping
    // 64 short means the last one never reaches into the space for the closing tag.
    while (strText.size() + 64 < uBytes)
        strText += "<Item Key=\"k\" Value=\"" + std::to_string(strText.size()) + "\" />\n";
    // This only pads, never cuts: for 2000 the text grows to 1988, and the closing tag brings it
    // to 2000.
    strText.resize(uBytes - 12, ' ');
    strText += "</Arborvane>";
    return strText;
}

QString WriteFile(const QTemporaryDir& folder, const char* pName, const std::string& strText, bool bGzip)
{
    const QString strPath = folder.filePath(QString::fromLatin1(pName));
    if (bGzip)
    {
        gzFile file = gzopen(strPath.toUtf8().constData(), "wb9");
        EXPECT_NE(file, nullptr);
        EXPECT_EQ(gzwrite(file, strText.data(), unsigned(strText.size())), int(strText.size()));
        // Closing writes out what zlib still buffers and the gzip trailer, so the file is complete
        // only from here on.
        gzclose(file);
    }
    else
    {
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(strText.data(), qint64(strText.size()));
    }
    return strPath;
}
} // namespace

TEST(CMainHeapWarmer, ExpectsHeapInProportionToTheDocumentsText)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string strText = DocumentText(3 << 20);
    // A compressed document is judged by its text, not by its far smaller file.
    const std::size_t uGzip = CMainHeapWarmer::ExpectedHeapBytes(WriteFile(folder, "t.avp", strText, true));
    const std::size_t uPlain = CMainHeapWarmer::ExpectedHeapBytes(WriteFile(folder, "p.avp", strText, false));
    EXPECT_EQ(uGzip, uPlain);
    // For 3 MiB of text the estimate has to lie between 9 and 24 MiB.
    EXPECT_GE(uPlain, 3 * strText.size());
    EXPECT_LE(uPlain, 8 * strText.size());
    EXPECT_LT(CMainHeapWarmer::ExpectedHeapBytes(WriteFile(folder, "s.avp", DocumentText(2000), true)),
              std::size_t(1) << 20);
    // A file that cannot be read and one without text both yield zero instead of an error.
    EXPECT_EQ(CMainHeapWarmer::ExpectedHeapBytes(folder.filePath("missing.avp")), 0u);
    EXPECT_EQ(CMainHeapWarmer::ExpectedHeapBytes(WriteFile(folder, "e.avp", std::string(), false)), 0u);
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && defined(MADV_POPULATE_WRITE)
// The warmer runs first thing in a fresh program, whose heap has no free holes: in a process
// that has run other tests, a hole as large as the warmed block would take it instead of the top.
TEST(CMainHeapWarmer, HasTheHeapsNextPagesInMemoryAndLeavesBlocksWhole)
{
    // The variable tells the two roles apart: without it this process only starts the child and
    // judges its exit code.
    if (std::getenv("AV_HEAP_WARMER_FRESH") == nullptr)
    {
        std::vector<std::string> astrEnvironment = {"AV_HEAP_WARMER_FRESH=1"};
        // Settings of the outer run, such as sharding or a report file, must not reach the child:
        // they could deselect its one test or overwrite the report.
        for (char** ppEntry = environ; *ppEntry != nullptr; ++ppEntry)
            if (std::strncmp(*ppEntry, "GTEST_", 6) != 0)
                astrEnvironment.emplace_back(*ppEntry);
        // The pointers are taken once the string vector is complete, since its growth would move
        // the strings. The null entry ends the list for posix_spawn.
        std::vector<char*> apEnvironment;
        for (std::string& strEntry : astrEnvironment)
            apEnvironment.push_back(strEntry.data());
        apEnvironment.push_back(nullptr);
        std::string strProgram = "/proc/self/exe";
        // Must stay equal to this test's full name, or the child selects no test.
        std::string strFilter = "--gtest_filter=CMainHeapWarmer.HasTheHeapsNextPagesInMemoryAndLeavesBlocksWhole";
        char* apArguments[] = {strProgram.data(), strFilter.data(), nullptr};
        pid_t nChild = 0;
        ASSERT_EQ(posix_spawn(&nChild, strProgram.c_str(), nullptr, nullptr, apArguments, apEnvironment.data()), 0);
        int nStatus = 0;
        ASSERT_EQ(waitpid(nChild, &nStatus, 0), nChild);
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "the fresh process failed";
        return;
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strPath = WriteFile(folder, "t.avp", DocumentText(2 << 20), true);
    const std::size_t uExpected = CMainHeapWarmer::ExpectedHeapBytes(strPath);
    ASSERT_GE(uExpected, std::size_t(4) << 20);

    std::vector<std::uint32_t*> apBlocks;
    std::size_t uTop = 0;
    std::uintptr_t uBreak = 0;
    {
        const CMainHeapWarmer warmer(strPath);
        // Read before any block is allocated: break minus keepcost is then where the heap's free
        // top begins, and the blocks below are cut from that same stretch.
        uBreak = reinterpret_cast<std::uintptr_t>(sbrk(0));
        uTop = mallinfo2().keepcost;
        // The load allocates and fills blocks while the pages are faulted in beside it.
        for (std::uint32_t i = 0; i < 200; ++i)
        {
            // The 200 blocks of 4 KiB take about 800 KiB, well within the expected 4 MiB or more,
            // and are small enough to come from the heap rather than from mappings of their own.
            auto* pBlock = static_cast<std::uint32_t*>(std::malloc(1024 * sizeof(std::uint32_t)));
            for (std::uint32_t j = 0; j < 1024; ++j)
                pBlock[j] = i * 1024 + j;
            apBlocks.push_back(pBlock);
        }
    }
    ASSERT_GE(uTop, uExpected);
    const std::size_t uPage = std::size_t(sysconf(_SC_PAGESIZE));
    // mincore accepts only page-aligned addresses, so the start is rounded up: with 4096-byte
    // pages 0x1010 becomes 0x2000.
    const std::uintptr_t uFirst = (uBreak - uTop + uPage - 1) & ~std::uintptr_t(uPage - 1);
    std::vector<unsigned char> acResident(uExpected / uPage);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(uFirst), acResident.size() * uPage, acResident.data()), 0);
    std::size_t uIn = 0;
    // Only the lowest bit of each byte is defined; it says whether the page is resident.
    for (const unsigned char c : acResident)
        uIn += c & 1;
    EXPECT_GE(uIn, acResident.size() * 9 / 10);

    for (std::uint32_t i = 0; i < apBlocks.size(); ++i)
    {
        // One flag for each block keeps a damaged block to a single failure instead of up to 1024.
        bool bWhole = true;
        for (std::uint32_t j = 0; j < 1024; ++j)
            bWhole = bWhole && apBlocks[i][j] == i * 1024 + j;
        EXPECT_TRUE(bWhole) << i;
        std::free(apBlocks[i]);
    }
}
#endif
