#pragma once

#include "export/usd/SUsdaAttribute.h"
#include "export/usd/SUsdaRelationship.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CUsdaTextSink;

// One prim of a usda layer with its metadata, properties and children, all in written order.
class CUsdaPrim
{
public:
    CUsdaPrim(std::string strName, std::string strPath);
    CUsdaPrim(const CUsdaPrim&) = delete;
    CUsdaPrim& operator=(const CUsdaPrim&) = delete;
    ~CUsdaPrim();

    const std::string& GetName() const { return m_strName; }
    const std::string& GetPath() const { return m_strPath; }
    const std::string& GetTypeName() const { return m_strType; }
    void SetTypeName(const std::string& strType) { m_strType = strType; }
    void SetInstanceable(bool bOn) { m_bInstanceable = bOn; }
    void SetHidden(bool bOn) { m_bHidden = bOn; }
    // Listed once however often it is applied.
    void ApplyApiSchema(const std::string& strSchema);

    // The attribute of that name, created with the type when absent.
    SUsdaAttribute& CreateAttribute(const std::string& strName, const std::string& strType, bool bUniform = false);
    SUsdaAttribute* GetAttribute(const std::string& strName);
    SUsdaRelationship& CreateRelationship(const std::string& strName);
    // A binding to a material, with the schema a binding needs.
    void BindMaterial(const std::string& strMaterialPath);

    CUsdaPrim* FindChild(const std::string& strName) const;
    CUsdaPrim& AddChild(const std::string& strName);
    const std::vector<std::unique_ptr<CUsdaPrim>>& GetChildren() const { return m_apChildren; }

    // The prim's statement at the given depth, children included.
    void Write(std::string& strOut, int nDepth, CUsdaTextSink& sink) const;

private:
    std::string m_strName;
    std::string m_strPath;
    std::string m_strType;
    bool m_bInstanceable = false;
    bool m_bHidden = false;
    std::vector<std::string> m_astrApiSchemas;
    std::vector<std::unique_ptr<SUsdaAttribute>> m_apAttributes;
    std::unordered_map<std::string, SUsdaAttribute*> m_mapAttributes;
    std::vector<SUsdaRelationship> m_aRelationships;
    std::vector<std::unique_ptr<CUsdaPrim>> m_apChildren;
    std::unordered_map<std::string, CUsdaPrim*> m_mapChildren;
};
