/*
 * Turns the path of one image into a material by probing the disk for sibling files whose names
 * end in known suffixes. AssignTexturesBySuffix adds the material, then sends each suffix through
 * AssignSiblingTexture, which stores an existing file's name in a slot and flags that slot for
 * reload. No pixels are read here: the flags are picked up when the material's textures are next
 * refreshed. Once the slots are filled, the index maps are rebuilt and the tree model and the
 * application are told.
 */
#include "assets/CAssets.h"

#include "assets/CAssetsOwner.h"
#include "framework/ZelSysApp.h"

#include <QFileInfo>
#include <QString>

#include <string>

namespace
{
// Position of the extension's "." in the file name, or npos: a "." in a folder name is no
// extension.
std::string::size_type FindExtensionDot(const std::string& strPath)
{
    const std::string::size_type nDot = strPath.rfind('.');
    const std::string::size_type nSeparator = strPath.find_last_of("/\\");
    // For "v1.2/bark" the dot is at 2 and the separator at 4, so the name has no extension.
    if (nDot == std::string::npos || (nSeparator != std::string::npos && nDot < nSeparator))
        return std::string::npos;
    return nDot;
}

// One sibling suffix and the slot its file fills.
struct SSiblingRule
{
    const char* m_pSuffix;
    int m_nSlot;
};
} // namespace

// Returns whether the sibling exists. With bAssign false it only probes and leaves the material
// untouched.
bool CAssets::AssignSiblingTexture(const std::string& strPath, const std::string& strSuffix, SMaterial& material,
                                   int nSlot, bool bAssign)
{
    if (nSlot < 0 || nSlot >= c_nTextureSlots)
        return false;
    std::string strCandidate = strPath;
    // Without a suffix the candidate is the image itself, whether or not it has an extension.
    if (!strSuffix.empty())
    {
        const std::string::size_type nDot = FindExtensionDot(strPath);
        const std::string strBase = nDot == std::string::npos ? strPath : strPath.substr(0, nDot);
        const std::string strExtension = nDot == std::string::npos ? std::string() : strPath.substr(nDot + 1);
        // "bark.png" with "_NRM" becomes "bark_NRM.png". The extension is carried over, so a
        // sibling of another file type is not found.
        strCandidate = strBase + strSuffix + "." + strExtension;
    }
    if (!QFileInfo::exists(QString::fromStdString(strCandidate)))
        return false;
    if (bAssign)
    {
        STextureSlot& slot = material.Maps[nSlot];
        slot.TexFilename = strCandidate;
        slot.m_bReload = true;
    }
    return true;
}

// Returns the new material's ID, or -1 if it has none. Siblings that do not exist leave their
// slots as AddMaterial made them.
int CAssets::AssignTexturesBySuffix(const std::string& strPath, bool bVertexDisplacement)
{
    const std::string::size_type nSeparator = strPath.find_last_of("/\\");
    std::string strName = nSeparator == std::string::npos ? strPath : strPath.substr(nSeparator + 1);
    const std::string::size_type nDot = strName.rfind('.');
    if (nDot != std::string::npos)
        strName.resize(nDot);

    const unsigned nIndex = AddMaterial(strName, -1);
    // This refers to an element of m_vMaterials, so the list must not change while the slots are
    // being filled.
    SMaterial& material = m_vMaterials[nIndex];

    // Later rules for the same slot replace earlier ones.
    const SSiblingRule aRules[] = {
        {"", SLOT_COLOR},
        {"_Opacity", SLOT_OPACITY},
        {"_NRM", SLOT_NORMAL},
        {"_Normal", SLOT_NORMAL},
        {"_AO", SLOT_AO},
        {"_AmbientOcclusion", SLOT_AO},
        {"_Subsurface", SLOT_SUBSURFACE_COLOR},
        {"_SubsurfaceColor", SLOT_SUBSURFACE_COLOR},
        {"_SubsurfaceAmount", SLOT_SUBSURFACE_AMOUNT},
    };
    for (const SSiblingRule& rule : aRules)
        AssignSiblingTexture(strPath, rule.m_pSuffix, material, rule.m_nSlot, true);

    if (AssignSiblingTexture(strPath, bVertexDisplacement ? "_VertexDisplacement" : "_Height", material, SLOT_HEIGHT,
                             true))
    {
        STextureSlot& height = material.Maps[SLOT_HEIGHT];
        height.ColorX = 1.0f;
        height.ColorY = 0.0f;
        height.ColorZ = 0.0f;
    }
    // Roughness is gloss upside down; a gloss file, tried last, wins.
    if (AssignSiblingTexture(strPath, "_Roughness", material, SLOT_GLOSS, true))
        material.Maps[SLOT_GLOSS].TexInvert = true;
    if (AssignSiblingTexture(strPath, "_Gloss", material, SLOT_GLOSS, true))
        material.Maps[SLOT_GLOSS].TexInvert = false;

    // Both slots reach the shader as one number, ColorX, so 1 lets the file's values through at
    // full strength. This runs after the roughness and gloss attempts and so covers either file.
    for (int nSlot : {int(SLOT_GLOSS), int(SLOT_SUBSURFACE_AMOUNT)})
    {
        STextureSlot& slot = material.Maps[nSlot];
        if (!slot.TexFilename.empty())
        {
            slot.ColorX = 1.0f;
            slot.ColorY = 0.0f;
            slot.ColorZ = 0.0f;
        }
    }

    const int nId = material.ID;
    if (nId == -1)
        return -1;
    m_bContentLoaded = true;
    // The maps are rebuilt before the tree model and the panes are told, so their lookups come
    // after the rebuild.
    RebuildIndexMaps();
    if (m_pTreeModel)
        m_pTreeModel->OnMaterialListChanged(true, true, true);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AttachPanesToActiveModel();
    return nId;
}
