/*
 * Saves named UV quadrilaterals as XML, reads them back, and makes new areas whose names are not
 * yet in the list. Write and Read go through the same two coordinate tables, so a change there
 * alters both directions at once and also decides which existing files still read correctly.
 */
#include "assets/UvAreaFile.h"

#include "framework/CXmlStreamWriter.h"
#include "framework/ZelMasterXMLInterface.h"

#include <algorithm>

namespace UvAreaFile
{
namespace
{

using SUvArea = CAssets::SUvArea;
// The corner coordinates in attribute order.
constexpr const char* kapCoordinates[8] = {"X0", "Y0", "X1", "Y1", "X2", "Y2", "X3", "Y3"};
// Entry i has to name the same coordinate as entry i of kapCoordinates, since both loops pair them
// by index alone.
constexpr float SUvArea::*kapMembers[8] = {&SUvArea::Corner0X, &SUvArea::Corner0Y, &SUvArea::Corner1X,
                                           &SUvArea::Corner1Y, &SUvArea::Corner2X, &SUvArea::Corner2Y,
                                           &SUvArea::Corner3X, &SUvArea::Corner3Y};

} // namespace

bool Write(const std::string& strPath, const std::vector<CAssets::SUvArea>& vAreas)
{
    CXmlStreamWriter writer;
    if (!writer.Open(strPath.c_str(), "Arborvane UV Areas", false))
        return false;
    writer.BeginElement("UVAreas");
    for (const CAssets::SUvArea& area : vAreas)
    {
        writer.BeginElement("UVArea");
        writer.WriteAttribute("Name", area.Name);
        for (int i = 0; i < 8; ++i)
            writer.WriteAttributeFloat(kapCoordinates[i], area.*kapMembers[i]);
        writer.EndElement();
    }
    writer.EndElement();
    // Close's result is returned, so a failure that it reports reaches the caller.
    return writer.Close();
}

bool Read(const std::string& strPath, std::vector<CAssets::SUvArea>& vAreas)
{
    // Cleared before loading, so a failed read leaves an empty list and not the former areas.
    vAreas.clear();
    ZelMasterXMLInterface xml;
    if (!xml.Load(strPath) || xml.GetRootName() != "UVAreas")
        return false;
    // A root without children is a valid empty list, hence true.
    if (!xml.EnterFirstChild())
        return true;
    do
    {
        // In a do-while, continue jumps to the condition, so NextSibling still advances past
        // foreign elements.
        if (xml.GetName() != "UVArea")
            continue;
        CAssets::SUvArea area;
        area.Name = xml.GetAttributeString("Name", "Area");
        for (int i = 0; i < 8; ++i)
            area.*kapMembers[i] = xml.GetAttributeFloat(kapCoordinates[i], 0.0f);
        vAreas.push_back(area);
    } while (xml.NextSibling());
    return true;
}

std::string NextAreaName(const std::vector<CAssets::SUvArea>& vAreas)
{
    const auto IsTaken = [&](const std::string& strName) {
        return std::any_of(vAreas.begin(), vAreas.end(), [&](const CAssets::SUvArea& area) { return area.Name == strName; });
    };
    std::string strName = "Area";
    // Ends after at most one try more than there are areas. With "Area" and "Area_3" taken it
    // returns "Area_2".
    for (int n = 2; IsTaken(strName); ++n)
        strName = "Area_" + std::to_string(n);
    return strName;
}

CAssets::SUvArea NewArea(const std::vector<CAssets::SUvArea>& vAreas)
{
    CAssets::SUvArea area;
    area.Name = NextAreaName(vAreas);
    // Only the coordinates that are 1 are set; the others rely on SUvArea's defaults being 0.
    area.Corner1X = 1.0f;
    area.Corner2X = 1.0f;
    area.Corner2Y = 1.0f;
    area.Corner3Y = 1.0f;
    return area;
}

} // namespace UvAreaFile
