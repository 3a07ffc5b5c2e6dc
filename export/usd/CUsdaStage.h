#pragma once

#include "export/usd/CUsdaPrim.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// A usda layer built in memory and written as text in one go: the stage calls the exporters make
// (prims, typed attributes with defaults and time samples, primvars, connections, relationships)
// without any USD library.
class CUsdaStage
{
public:
    CUsdaStage();
    CUsdaStage(const CUsdaStage&) = delete;
    CUsdaStage& operator=(const CUsdaStage&) = delete;
    ~CUsdaStage();

    // ---- Layer metadata ----
    void SetDefaultPrim(const std::string& strName) { m_strDefaultPrim = strName; }
    void SetUpAxis(const std::string& strAxis) { m_strUpAxis = strAxis; }
    void SetMetersPerUnit(double dMeters) { m_dMetersPerUnit = dMeters; }
    void SetTimeRange(double dStart, double dEnd, double dCodesPerSecond);
    // String entries of customLayerData, in written order; a key set twice keeps its first place.
    void SetCustomLayerString(const std::string& strKey, const std::string& strValue);

    // ---- Prims ----
    // The prim at an absolute prim path, created (with its ancestors as typeless prims) when
    // absent; a type given replaces the prim's type. Null for a path that is not a valid prim path.
    CUsdaPrim* DefinePrim(const std::string& strPath, const std::string& strType = std::string());
    CUsdaPrim* GetPrim(const std::string& strPath) const;

    // The whole layer as text.
    std::string ToText() const;
    // Written under a temporary name and put in place at the end; reports and returns false on failure.
    bool Save(const std::string& strPath) const;

private:
    void WriteHeader(std::string& strOut) const;

    std::string m_strDefaultPrim;
    std::string m_strUpAxis;
    double m_dMetersPerUnit = 0.0;
    bool m_bTimeRange = false;
    double m_dStartTime = 0.0;
    double m_dEndTime = 0.0;
    double m_dTimeCodesPerSecond = 24.0;
    std::vector<std::pair<std::string, std::string>> m_aCustomLayerData;
    std::vector<std::unique_ptr<CUsdaPrim>> m_apRoots;
    std::unordered_map<std::string, CUsdaPrim*> m_mapPrims;
};
