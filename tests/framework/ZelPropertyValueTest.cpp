/*
 * Checks that a property value is one 32-bit word whose meaning depends on the accessor used, so
 * what one setter writes can be read back as another kind.
 */
#include "framework/ZelPropertyValue.h"

#include "framework/ZelProperty.h"

#include <gtest/gtest.h>

TEST(ZelPropertyValue, OnlyColorStartsOpaqueWhite)
{
    struct SCase
    {
        int m_nType;
        quint32 m_uWord;
    };
    const SCase aCases[] = {
        {PT_BOOLEAN, 0u}, {PT_INTEGER, 0u}, {PT_REAL, 0u}, {PT_STRING, 0u}, {PT_COLOR, 0xFFFFFFFFu},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(PropertyTypeName(c.m_nType));
        EXPECT_EQ(ZelPropertyValue(c.m_nType).GetWord(), c.m_uWord);
    }
}

TEST(ZelPropertyValue, SetBoolClearsTheWholeWord)
{
    // The upper three bytes start non-zero, so a SetBool that wrote only the low byte would leave
    // 0xABCDEF01 here instead of 1.
    ZelPropertyValue value = ZelPropertyValue::FromWord(0xABCDEF00u);
    value.SetBool(true);
    EXPECT_EQ(value.GetWord(), 1u);
    value.SetBool(false);
    EXPECT_EQ(value.GetWord(), 0u);
}

TEST(ZelPropertyValue, ReadsOneWordAsEachKind)
{
    ZelPropertyValue value;
    value.SetDouble(0.1);
    EXPECT_EQ(value.GetFloat(), 0.1f);
    value.SetInt(-5);
    EXPECT_EQ(value.GetInt(), -5);
    EXPECT_EQ(value.GetWord(), 0xFFFFFFFBu);
    EXPECT_TRUE(value.GetBool()); // low byte 0xFB
    value.SetInt(0x100);
    EXPECT_FALSE(value.GetBool()); // only the low byte counts
}
