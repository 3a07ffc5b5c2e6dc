/*
 * Gives each XML interface its own document state, which points back to it.
 */
#include "framework/ZelXMLInterface.h"

#include "framework/ZelXMLInterfaceDef.h"

ZelXMLInterface::ZelXMLInterface() : m_pDef(std::make_unique<ZelXMLInterfaceDef>(this))
{
}

ZelXMLInterface::~ZelXMLInterface() = default;
