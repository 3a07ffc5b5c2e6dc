/*
 * Checks that a bare plugin gives its type key as its type name, also when asked through a
 * ZelSandboxIcon reference, and by default has no help file and is not animating.
 */
#include "framework/ZelPlugin.h"

#include <gtest/gtest.h>

namespace
{

class CTestPlugin : public ZelPlugin
{
public:
    SGUID GetClassId() const override
    {
        SGUID id;
        id.m_nData1 = 0x1234;
        return id;
    }
    QString GetTypeKey() const override { return QStringLiteral("TestPlugin"); }
};

} // namespace

TEST(ZelPlugin, TypeNameIsTypeKey)
{
    CTestPlugin plugin;
    EXPECT_EQ(plugin.GetTypeName(), QStringLiteral("TestPlugin"));
    const ZelSandboxIcon& icon = plugin;
    EXPECT_EQ(icon.GetTypeName(), QStringLiteral("TestPlugin"));
}

TEST(ZelPlugin, DefaultsAreNeutral)
{
    CTestPlugin plugin;
    EXPECT_TRUE(plugin.GetHelpFile().isEmpty());
    EXPECT_FALSE(plugin.IsAnimating());
}
