/*
 * Writes a small shader cache, damages it and reads each copy in two ways: WalkMutatedTable calls
 * the table accessors directly, and ReadShaderCacheBytes reads the cache as a whole. Only the
 * second decides whether the input counts as taken. The walk throws its values away, so a read
 * outside the block shows up only as a crash or a sanitizer report.
 */
#include "export/ArborvaneDataBuffer/CTable.h"
#include "render/CCacheReader.h"
#include "render/SShaderCacheEntry.h"
#include "tests/robustness/CMutationDriver.h"
#include "tests/support/FileBytes.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Every accessor on every field, nested tables followed: all reads stay inside the block.
void WalkMutatedTable(const ArborvaneDataBuffer::CTable& table, int nDepth, int& nBudget)
{
    // The count comes from damaged data and may be huge, and a nested table may lead back to one
    // already walked. The field limit, the depth limit and the budget together end the walk. The
    // budget is passed by reference, so it bounds the whole tree, not each branch. Nested calls
    // can use it up before the step here lowers it again, so it may go below zero, hence the test
    // for more than zero.
    const std::uint32_t uCount = table.GetCount();
    for (std::uint32_t i = 0; i < uCount && i < 64 && nBudget > 0; ++i, --nBudget)
    {
        (void)table.GetU32(i);
        (void)table.GetFloat(i);
        (void)table.GetBool(i);
        std::string strText;
        (void)table.GetString(i, strText);
        std::vector<std::uint8_t> aBytes;
        (void)table.GetArray(i, aBytes);
        std::vector<std::uint32_t> aWords;
        (void)table.GetArray(i, aWords);
        const ArborvaneDataBuffer::CTable child = table.GetTable(i);
        if (!child.IsEmpty() && nDepth < 8)
            WalkMutatedTable(child, nDepth + 1, nBudget);
    }
}

} // namespace

TEST(TableFileMutation, DamagedTableFilesReadInsideTheirBlock)
{
    ShaderCacheMap entries;
    for (int i = 0; i < 3; ++i)
    {
        SShaderCacheEntry& entry = entries["program " + std::to_string(i)];
        entry.m_tSourceTime = 1700000000000 + i;
        // The binaries are 24, 32 and 40 bytes long, filled with 1, 2 and 3. None is empty, as the
        // check on the entries read back demands.
        entry.m_vProgramBinary.assign(std::size_t(24 + 8 * i), std::uint8_t(i + 1));
        entry.m_uiBinaryFormat = 0x8E21u + unsigned(i);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("shaders.cache"));
    ASSERT_TRUE(WriteShaderCacheFile(strPath.toStdString(), entries));
    const QByteArray original = ReadBytes(strPath);
    ASSERT_FALSE(original.isEmpty());

    const auto ReadCache = [](const QByteArray& bytes) {
        // A copy of exactly the input's size, declared before the reader so that it outlives it.
        const std::vector<std::uint8_t> aBytes(bytes.begin(), bytes.end());
        // The tables walked as any reader of the format may walk them.
        CCacheReader reader;
        if (reader.Attach(aBytes.data(), aBytes.size(), false))
        {
            // Each input gets a fresh budget.
            int nBudget = 20000;
            WalkMutatedTable(reader, 0, nBudget);
        }
        // And read as the program reads its cache: entries that read whole, nothing else.
        ShaderCacheMap read;
        // The entries are checked whatever this returns, so a refused file must not leave an entry
        // without its binary either.
        const bool bRead = ReadShaderCacheBytes(aBytes, read);
        for (const auto& [strKey, entry] : read)
            EXPECT_FALSE(entry.m_vProgramBinary.empty()) << strKey;
        return bRead;
    };
    ASSERT_TRUE(ReadCache(original));
    const CMutationDriver driver("shader cache and runtime tables", original, CMutationDriver::eBinary);
    const CMutationDriver::STally tally = driver.Run(4000, ReadCache);
    EXPECT_TRUE(tally.m_uTried == 0 || tally.m_uRefused > 0);
}
