/*
 * Holds the helpers around packer scripts: a check on script file names, walks over the node tree
 * and number handling. The walks visit a node before its children; they give the box the scripts
 * receive as tree extents, the vertex count behind the script's time limit, and the list of nodes
 * with vertices. Nothing here keeps state between calls.
 */
#include "export/runtime/PackerScripts.h"

#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/SGeometryNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>

// Compares whole path parts, so "a..b" passes while "a/../b" fails even though it would resolve
// inside the folder. The colon test also rejects drive-relative names such as "C:oak".
bool PackerScripts::IsNameInsideFolder(const std::string& strName)
{
    if (strName.empty() || strName.front() == '/' || strName.front() == '\\' || strName.find(':') != std::string::npos)
        return false;
    std::size_t uStart = 0;
    // Without a further separator uEnd is the length, so uStart ends one past it and the loop
    // stops. For "a/.." the parts are "a" at 0 and ".." at 2.
    while (uStart <= strName.size())
    {
        const std::size_t uEnd = std::min(strName.find_first_of("/\\", uStart), strName.size());
        if (strName.compare(uStart, uEnd - uStart, "..") == 0)
            return false;
        uStart = uEnd + 1;
    }
    return true;
}

// Needs a box that starts empty or already holds bounds to keep. A cancelled walk leaves it only
// partly widened, so a caller that polls must check for the cancel before using it.
void PackerScripts::MergeNodeBounds(const SGeometryNode& node, SBox& box, bool bPollCancel)
{
    if (!node.m_aVertices.empty() && node.m_boxBounds.IsValid())
        for (int k = 0; k < 3; ++k)
        {
            box.m_vecMin[k] = std::min(box.m_vecMin[k], node.m_boxBounds.m_vecMin[k]);
            box.m_vecMax[k] = std::max(box.m_vecMax[k], node.m_boxBounds.m_vecMax[k]);
        }
    ZelSysApp* pApp = bPollCancel ? ZelSysApp::Get() : nullptr;
    for (const SGeometryNode* pChild : node.m_aChildren)
    {
        if (pApp != nullptr && pApp->IsExportCancelled())
            return;
        MergeNodeBounds(*pChild, box, bPollCancel);
    }
}

SBox PackerScripts::ExportBox(const CTreeGeometry& geometry)
{
    SBox box;
    MergeNodeBounds(geometry.m_sRoot, box, false);
    // The empty box would turn into huge finite corners.
    if (box.IsValid())
        box.Transform3x3(geometry.m_matTransform);
    return box;
}

namespace
{
constexpr double kdScriptSecondsPerExport = 5.0;
constexpr double kdScriptSecondsPerVertex = 50e-6;
} // namespace

std::size_t PackerScripts::CountVertices(const SGeometryNode& node)
{
    std::size_t uVertices = node.m_aVertices.size();
    for (const SGeometryNode* pChild : node.m_aChildren)
        uVertices += CountVertices(*pChild);
    return uVertices;
}

void PackerScripts::CollectVertexNodes(const SGeometryNode& node, std::vector<const SGeometryNode*>& apNodes)
{
    if (!node.m_aVertices.empty())
        apNodes.push_back(&node);
    for (const SGeometryNode* pChild : node.m_aChildren)
        CollectVertexNodes(*pChild, apNodes);
}

// A geometry of 100,000 vertices gets 5 + 100,000 * 0.00005 = 10 seconds.
double PackerScripts::ScriptTimeLimit(const CTreeGeometry& geometry)
{
    return kdScriptSecondsPerExport + kdScriptSecondsPerVertex * double(CountVertices(geometry.m_sRoot));
}

// The range is tested in double, before any narrowing, so a value such as 1e39 is refused instead
// of becoming infinite.
bool PackerScripts::IsFiniteSingle(double dValue)
{
    return std::isfinite(dValue) && std::fabs(dValue) <= double(FLT_MAX);
}

std::string PackerScripts::ValueText(double dValue)
{
    // printf may write a NaN with a sign, depending on the platform, so it never gets that far.
    if (std::isnan(dValue))
        return "nan";
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%g", dValue);
    return szText;
}
