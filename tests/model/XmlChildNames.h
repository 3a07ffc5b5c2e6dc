#pragma once

#include "framework/ZelMasterXMLInterface.h"

#include <string>
#include <vector>

// The names of the root element's children in document order; empty when the text does not parse.
inline std::vector<std::string> ChildNames(const std::string& strText)
{
    ZelMasterXMLInterface xml;
    std::vector<std::string> astrNames;
    if (!xml.LoadFromString(strText) || !xml.EnterFirstChild())
        return astrNames;
    do
        astrNames.push_back(xml.GetName());
    while (xml.NextSibling());
    return astrNames;
}
