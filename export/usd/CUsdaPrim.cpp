/*
 * Collects a prim's properties and children and turns the whole subtree into usda text. The create
 * calls look a name up first, so repeating one hands back the existing object. The vectors own the
 * objects and fix the written order, while the maps beside them hold plain pointers for lookup by
 * name, so both must be filled together. Write goes through metadata, attributes, relationships
 * and then the children by recursion, passing one string and one sink down; text may leave that
 * string early through the sink.
 */
#include "export/usd/CUsdaPrim.h"

#include "export/usd/CUsdaTextSink.h"

#include <algorithm>

namespace
{
// Four spaces per level, so depth 2 gives eight. The depth must not be negative: the cast to an
// unsigned size would make it huge.
void Indent(std::string& strOut, int nDepth)
{
    strOut.append(std::size_t(nDepth) * 4, ' ');
}

// The path goes between the angle brackets as it is, without escaping, so it has to be a valid
// prim or property path already.
void WriteTarget(std::string& strOut, const std::string& strPath)
{
    strOut += '<';
    strOut += strPath;
    strOut += '>';
}
} // namespace

CUsdaPrim::CUsdaPrim(std::string strName, std::string strPath) : m_strName(std::move(strName)), m_strPath(std::move(strPath)) {}

CUsdaPrim::~CUsdaPrim() = default;

void CUsdaPrim::ApplyApiSchema(const std::string& strSchema)
{
    if (std::find(m_astrApiSchemas.begin(), m_astrApiSchemas.end(), strSchema) == m_astrApiSchemas.end())
        m_astrApiSchemas.push_back(strSchema);
}

SUsdaAttribute& CUsdaPrim::CreateAttribute(const std::string& strName, const std::string& strType, bool bUniform)
{
    // For a name already present the type and the uniform flag passed in are ignored; the
    // attribute keeps those it was created with.
    if (SUsdaAttribute* pFound = GetAttribute(strName))
        return *pFound;
    auto pAttribute = std::make_unique<SUsdaAttribute>();
    pAttribute->m_strName = strName;
    pAttribute->m_strType = strType;
    pAttribute->m_bUniform = bUniform;
    SUsdaAttribute& attribute = *pAttribute;
    // The map takes its pointer before the move below empties pAttribute. The attribute lives on
    // the heap, so this pointer and the returned reference stay good when the vector grows.
    m_mapAttributes.emplace(strName, pAttribute.get());
    m_apAttributes.push_back(std::move(pAttribute));
    return attribute;
}

SUsdaAttribute* CUsdaPrim::GetAttribute(const std::string& strName)
{
    const auto it = m_mapAttributes.find(strName);
    return it != m_mapAttributes.end() ? it->second : nullptr;
}

// The relationships are stored by value in a vector, unlike the attributes, so the returned
// reference holds only until the next new relationship is added to this prim. The search is
// linear.
SUsdaRelationship& CUsdaPrim::CreateRelationship(const std::string& strName)
{
    for (SUsdaRelationship& relationship : m_aRelationships)
        if (relationship.m_strName == strName)
            return relationship;
    SUsdaRelationship& relationship = m_aRelationships.emplace_back();
    relationship.m_strName = strName;
    return relationship;
}

void CUsdaPrim::BindMaterial(const std::string& strMaterialPath)
{
    // An empty path leaves the prim untouched, with neither the schema nor an empty relationship
    // added.
    if (strMaterialPath.empty())
        return;
    ApplyApiSchema("MaterialBindingAPI");
    SUsdaRelationship& binding = CreateRelationship("material:binding");
    // Assigning replaces the list instead of adding to it: binding /M/A and then /M/B leaves /M/B
    // alone.
    binding.m_astrTargets = {strMaterialPath};
}

CUsdaPrim* CUsdaPrim::FindChild(const std::string& strName) const
{
    const auto it = m_mapChildren.find(strName);
    return it != m_mapChildren.end() ? it->second : nullptr;
}

CUsdaPrim& CUsdaPrim::AddChild(const std::string& strName)
{
    if (CUsdaPrim* pFound = FindChild(strName))
        return *pFound;
    // The child's path is derived from this prim's: "Leaf" under "/Tree" becomes "/Tree/Leaf". The
    // name is not checked here, and the child is entered in this prim's map only, not in the
    // stage's path map.
    auto pChild = std::make_unique<CUsdaPrim>(strName, m_strPath + "/" + strName);
    CUsdaPrim& child = *pChild;
    m_mapChildren.emplace(strName, pChild.get());
    m_apChildren.push_back(std::move(pChild));
    return child;
}

void CUsdaPrim::Write(std::string& strOut, int nDepth, CUsdaTextSink& sink) const
{
    Indent(strOut, nDepth);
    strOut += "def ";
    if (!m_strType.empty())
    {
        strOut += m_strType;
        strOut += ' ';
    }
    strOut += '"';
    strOut += m_strName;
    strOut += "\"\n";
    // The parentheses are written only when at least one metadata entry will stand between them.
    if (m_bInstanceable || m_bHidden || !m_astrApiSchemas.empty())
    {
        Indent(strOut, nDepth);
        strOut += "(\n";
        if (!m_astrApiSchemas.empty())
        {
            Indent(strOut, nDepth + 1);
            strOut += "prepend apiSchemas = [";
            for (std::size_t i = 0; i < m_astrApiSchemas.size(); ++i)
            {
                if (i > 0)
                    strOut += ", ";
                SUsdaValue::AppendQuoted(strOut, m_astrApiSchemas[i]);
            }
            strOut += "]\n";
        }
        if (m_bHidden)
        {
            Indent(strOut, nDepth + 1);
            strOut += "hidden = true\n";
        }
        if (m_bInstanceable)
        {
            Indent(strOut, nDepth + 1);
            strOut += "instanceable = true\n";
        }
        Indent(strOut, nDepth);
        strOut += ")\n";
    }
    Indent(strOut, nDepth);
    strOut += "{\n";

    for (const auto& pAttribute : m_apAttributes)
    {
        const SUsdaAttribute& a = *pAttribute;
        // The default, the time samples and the connections are separate statements in usda, each
        // repeating type and name, so one attribute can give up to three of them.
        auto Declaration = [&]()
        {
            Indent(strOut, nDepth + 1);
            if (a.m_bUniform)
                strOut += "uniform ";
            strOut += a.m_strType;
            strOut += ' ';
            strOut += a.m_strName;
        };
        // An attribute with no default, samples or connections still gets a plain declaration,
        // such as "token outputs:surface"; without this case it would vanish from the layer. One
        // that has only connections skips this statement and is written by the .connect branch
        // alone.
        const bool bBare = !a.m_pDefault && a.m_mapSamples.empty() && a.m_astrConnections.empty();
        if (a.m_pDefault || bBare)
        {
            Declaration();
            if (a.m_pDefault)
            {
                strOut += " = ";
                sink.WriteValue(strOut, *a.m_pDefault);
            }
            if (!a.m_strInterpolation.empty())
            {
                strOut += " (\n";
                Indent(strOut, nDepth + 2);
                strOut += "interpolation = ";
                SUsdaValue::AppendQuoted(strOut, a.m_strInterpolation);
                strOut += '\n';
                Indent(strOut, nDepth + 1);
                strOut += ')';
            }
            strOut += '\n';
        }
        if (!a.m_mapSamples.empty())
        {
            Declaration();
            strOut += ".timeSamples = {\n";
            // The samples sit in a map ordered by time, so they come out ascending whatever order
            // they were set in.
            for (const auto& [dTime, value] : a.m_mapSamples)
            {
                Indent(strOut, nDepth + 2);
                SUsdaValue::AppendDouble(strOut, dTime);
                strOut += ": ";
                sink.WriteValue(strOut, value);
                strOut += ",\n";
                // Handing text on after each sample keeps a long animation from piling up all its
                // frames in memory. The sink may still hold a pointer to the sample's value until
                // this call, so the value must not change or move before it.
                sink.Flush(strOut);
            }
            Indent(strOut, nDepth + 1);
            strOut += "}\n";
        }
        if (!a.m_astrConnections.empty())
        {
            Declaration();
            strOut += ".connect = ";
            if (a.m_astrConnections.size() == 1)
            {
                WriteTarget(strOut, a.m_astrConnections[0]);
            }
            else
            {
                strOut += '[';
                for (std::size_t i = 0; i < a.m_astrConnections.size(); ++i)
                {
                    if (i > 0)
                        strOut += ", ";
                    WriteTarget(strOut, a.m_astrConnections[i]);
                }
                strOut += ']';
            }
            strOut += '\n';
        }
        sink.Flush(strOut);
    }
    for (const SUsdaRelationship& r : m_aRelationships)
    {
        Indent(strOut, nDepth + 1);
        if (r.m_bPrepend)
            strOut += "prepend ";
        strOut += "rel ";
        strOut += r.m_strName;
        if (!r.m_astrTargets.empty())
        {
            strOut += " = ";
            // A single explicit target is written without brackets; a prepended one is written as
            // a list even when it is alone.
            if (r.m_astrTargets.size() == 1 && !r.m_bPrepend)
            {
                WriteTarget(strOut, r.m_astrTargets[0]);
            }
            else
            {
                strOut += '[';
                for (std::size_t i = 0; i < r.m_astrTargets.size(); ++i)
                {
                    if (i > 0)
                        strOut += ", ";
                    WriteTarget(strOut, r.m_astrTargets[i]);
                }
                strOut += ']';
            }
        }
        strOut += '\n';
    }
    for (const auto& pChild : m_apChildren)
    {
        strOut += '\n';
        // The same string and sink go down the recursion, so the children's text follows the
        // parent's properties and stands before its closing brace.
        pChild->Write(strOut, nDepth + 1, sink);
    }
    Indent(strOut, nDepth);
    strOut += "}\n";
}
