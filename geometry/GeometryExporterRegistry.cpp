#include "geometry/GeometryExporterRegistry.h"

#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometryExporter.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

namespace
{
struct SExporterRegistryState
{
    GeometryExporterMap mapExporters;
    // Extensions whose entry is one of the program's own exporters.
    std::set<std::string> setBuiltIn;
};

// Created on first use, so static exporters of any file may register before main.
SExporterRegistryState& ExporterRegistryState(bool bGame)
{
    static SExporterRegistryState s_aStates[2];
    return s_aStates[bGame ? 1 : 0];
}

CTreeGeometryExporter* FindExporterIn(bool bGame, const std::string& strFileName)
{
    const GeometryExporterMap& map = ExporterRegistryState(bGame).mapExporters;
    const auto it = map.find(GetExporterExtension(strFileName));
    return it == map.end() ? nullptr : it->second;
}
} // namespace

bool RegisterGeometryExporter(const std::string& strExtension, CTreeGeometryExporter* pExporter, bool bBuiltIn)
{
    if (pExporter == nullptr)
        return false;
    SExporterRegistryState& state = ExporterRegistryState(pExporter->IsGameExporter());
    const auto it = state.mapExporters.find(strExtension);
    if (it != state.mapExporters.end() && it->second != pExporter && !bBuiltIn && state.setBuiltIn.count(strExtension))
    {
        // A custom exporter must not silently take over one of the program's own formats.
        if (ZelSysApp* pApp = ZelSysApp::Get())
            ZelSysApp::PrintMessage(pApp, "<warning>The exporter for '.%s' is built in; '%s' was not registered for it.\n",
                                    strExtension.c_str(), pExporter->GetMenuName().c_str());
        return false;
    }
    state.mapExporters[strExtension] = pExporter;
    if (bBuiltIn)
        state.setBuiltIn.insert(strExtension);
    else
        state.setBuiltIn.erase(strExtension);
    return true;
}

int UnregisterGeometryExporter(const std::string& strExtension, CTreeGeometryExporter* pExporter)
{
    if (pExporter == nullptr)
        return 0;
    SExporterRegistryState& state = ExporterRegistryState(pExporter->IsGameExporter());
    state.setBuiltIn.erase(strExtension);
    return int(state.mapExporters.erase(strExtension));
}

CTreeGeometryExporter* FindGeometryExporter(const std::string& strFileName)
{
    return FindExporterIn(false, strFileName);
}

CTreeGeometryExporter* FindGameGeometryExporter(const std::string& strFileName)
{
    return FindExporterIn(true, strFileName);
}

const GeometryExporterMap& GetGeometryExporters(bool bGame)
{
    return ExporterRegistryState(bGame).mapExporters;
}

std::string GetExporterExtension(const std::string& strFileName)
{
    const std::size_t uDot = strFileName.rfind('.');
    std::string strExtension = uDot == std::string::npos ? std::string() : strFileName.substr(uDot + 1);
    for (char& c : strExtension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return strExtension;
}

std::string BuildExporterFileFilter(bool bGame)
{
    std::vector<std::string> aItems;
    for (const auto& [strExtension, pExporter] : GetGeometryExporters(bGame))
        aItems.push_back(pExporter->GetMenuName() + " (*." + strExtension + ")");
    std::sort(aItems.begin(), aItems.end());
    std::string strFilter;
    for (const std::string& strItem : aItems)
    {
        if (!strFilter.empty())
            strFilter += ";;";
        strFilter += strItem.substr(std::min(strItem.find_first_not_of(' '), strItem.size()));
    }
    return strFilter;
}
