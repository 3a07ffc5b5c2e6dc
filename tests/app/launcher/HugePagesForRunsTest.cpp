#include "app/launcher/HugePagesForRuns.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{

// Puts one of the test process's own variables back as it was.
class CVariableRestore
{
public:
    explicit CVariableRestore(const char* pName) : m_strName(pName)
    {
        if (const char* p = std::getenv(pName))
            m_strSaved = p;
    }
    ~CVariableRestore()
    {
        if (m_strSaved)
            setenv(m_strName.c_str(), m_strSaved->c_str(), 1);
        else
            unsetenv(m_strName.c_str());
    }

private:
    std::string m_strName;
    std::optional<std::string> m_strSaved;
};

} // namespace

// The huge pages are asked for beside whatever else the user tuned, and a choice of the user's
// about them, either way, is kept.
TEST(HugePagesForRuns, AddsTheTunableKeepingTheUsersChoices)
{
    const CVariableRestore restore("GLIBC_TUNABLES");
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

// Runs without a window go to the program without Qt's GUI library unless a display is named.
TEST(HugePagesForRuns, AnyOfTheDisplayVariablesNamesADisplay)
{
    const char* apNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    CVariableRestore display(apNames[0]), wayland(apNames[1]), platform(apNames[2]);
    for (const char* pName : apNames)
        unsetenv(pName);
    EXPECT_FALSE(NamesDisplay());
    for (const char* pName : apNames)
    {
        SCOPED_TRACE(pName);
        setenv(pName, "", 1);
        EXPECT_TRUE(NamesDisplay());
        unsetenv(pName);
    }
}
