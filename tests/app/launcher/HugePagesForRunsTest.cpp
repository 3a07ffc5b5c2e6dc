#include "app/launcher/HugePagesForRuns.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{

// Puts the test process's own GLIBC_TUNABLES back as it was.
class CTunablesRestore
{
public:
    CTunablesRestore()
    {
        if (const char* p = std::getenv("GLIBC_TUNABLES"))
            m_strSaved = p;
    }
    ~CTunablesRestore()
    {
        if (m_strSaved)
            setenv("GLIBC_TUNABLES", m_strSaved->c_str(), 1);
        else
            unsetenv("GLIBC_TUNABLES");
    }

private:
    std::optional<std::string> m_strSaved;
};

} // namespace

// The huge pages are asked for beside whatever else the user tuned, and a choice of the user's
// about them, either way, is kept.
TEST(HugePagesForRuns, AddsTheTunableKeepingTheUsersChoices)
{
    const CTunablesRestore restore;
    struct SCase
    {
        const char* m_pBefore;
        const char* m_pAfter;
    };
    const SCase aCases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=4", "glibc.malloc.arena_max=4:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2"},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pBefore != nullptr ? sCase.m_pBefore : "(unset)");
        if (sCase.m_pBefore != nullptr)
            setenv("GLIBC_TUNABLES", sCase.m_pBefore, 1);
        else
            unsetenv("GLIBC_TUNABLES");
        AskForHugePagesForLargeBlocks();
        const char* pAfter = std::getenv("GLIBC_TUNABLES");
        ASSERT_NE(pAfter, nullptr);
        EXPECT_STREQ(pAfter, sCase.m_pAfter);
    }
}

TEST(HugePagesForRuns, AnyOptionNamesARunWithoutWindow)
{
    char acProgram[] = "arborvane";
    char acTree[] = "Oak";
    char acExport[] = "-export";
    char acFile[] = "oak.obj";
    char* apWindow[] = {acProgram, acTree, nullptr};
    char* apExport[] = {acProgram, acTree, acExport, acFile, nullptr};
    EXPECT_FALSE(NamesRunWithoutWindow(1, apWindow));
    EXPECT_FALSE(NamesRunWithoutWindow(2, apWindow));
    EXPECT_TRUE(NamesRunWithoutWindow(4, apExport));
}
