/*
 * Sets all 32 bits for PT_COLOR, making each component 255.
 */
#include "framework/ZelPropertyValue.h"

#include "framework/ZelProperty.h"

ZelPropertyValue::ZelPropertyValue(int nType)
    : m_uWord(nType == PT_COLOR ? 0xFFFFFFFFu : 0u)
{
}
