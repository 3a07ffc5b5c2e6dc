/*
 * Builds the names of sibling images from a Color map's path and, on request, points the
 * material's slots at those that exist. DetectSiblingMaps strips the Color map's own suffix, then
 * hands each table row to TrySiblingMap, which tests one candidate name and fills one slot. The
 * roughness inversion and the red-only colours must come after that call, because it resets the
 * slot's colour to white.
 */
#include "assets/MaterialSiblingMaps.h"

#include <filesystem>
#include <system_error>

namespace MaterialSiblingMaps
{
namespace
{

constexpr int kGloss = 3;
constexpr int kSubsurfaceAmount = 7;

struct SSibling
{
    const char* m_pszSuffix;
    int m_nChannel;
};

// Probed in order: where two files fill one channel the later wins.
constexpr SSibling kSiblings[] = {
    {"_Opacity", 1},    {"_NRM", 2},    {"_Normal", 2},          {"_AO", 8},
    {"_AmbientOcclusion", 8}, {"_Subsurface", 6}, {"_SubsurfaceColor", 6}, {"_SubsurfaceAmount", 7},
    {"_Height", 9},     {"_Displacement", 9}, {"_Roughness", kGloss}, {"_Gloss", kGloss},
};
// Both constants are positions in kSiblings counted from 0, so they must move with the table. The
// two rows fill the same channel, and the row number is what tells them apart.
constexpr int kRoughnessRow = 10;
constexpr int kGlossRow = 11;

void SplitExtension(const std::string& strPath, std::string& strStem, std::string& strExtension)
{
    // The last dot counts: "rock.v2.png" gives "rock.v2" and "png".
    const std::size_t nDot = strPath.rfind('.');
    strStem = nDot == std::string::npos ? strPath : strPath.substr(0, nDot);
    strExtension = nDot == std::string::npos ? std::string() : strPath.substr(nDot + 1);
}

bool DropSuffix(std::string& strStem, const std::string& strSuffix)
{
    // The match is case-sensitive, and a stem that is nothing but the suffix stays whole, so the
    // result is not empty.
    if (strStem.size() <= strSuffix.size() || strStem.compare(strStem.size() - strSuffix.size(), strSuffix.size(), strSuffix) != 0)
        return false;
    strStem.resize(strStem.size() - strSuffix.size());
    return true;
}

void EraseLast(std::string& strText, const std::string& strPart)
{
    if (const std::size_t nAt = strText.rfind(strPart); nAt != std::string::npos)
        strText.erase(nAt, strPart.size());
}

bool IsPlainFile(const std::string& strPath)
{
    std::error_code error;
    // The overload with an error code reports a missing file through its type instead of throwing.
    return std::filesystem::symlink_status(std::filesystem::u8path(strPath), error).type() ==
           std::filesystem::file_type::regular;
}

} // namespace

bool TrySiblingMap(const std::string& strPath, const char* pszSuffix, CAssets::SMaterial& material, int nChannel,
                   bool bAssign)
{
    std::string strStem;
    std::string strExtension;
    SplitExtension(strPath, strStem, strExtension);
    const std::string strCandidate = strStem + pszSuffix + "." + strExtension;
    if (!IsPlainFile(strCandidate))
        return false;
    if (!bAssign)
        return true;
    // nChannel indexes Maps without a check, so the caller must pass an existing channel.
    CAssets::STextureSlot& slot = material.Maps[std::size_t(nChannel)];
    slot.TexFilename = strCandidate;
    slot.ColorX = slot.ColorY = slot.ColorZ = 1.0f;
    slot.m_bReload = true;
    std::string strLower = strExtension;
    for (char& c : strLower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (strLower == "exr" || strLower == "hdr")
        slot.TexToLinear = false;
    return true;
}

bool DetectSiblingMaps(CAssets::SMaterial& material, bool bAssign)
{
    std::string strStem;
    std::string strExtension;
    SplitExtension(material.Maps[0].TexFilename, strStem, strExtension);
    // The order matters: "rock_Albedo_Color" loses both endings, while "rock_Color_Albedo" keeps
    // "_Color".
    DropSuffix(strStem, "_Color");
    DropSuffix(strStem, "_Albedo");
    const std::string strPath = strStem + "." + strExtension;
    bool bFound = false;
    for (int nRow = 0; nRow < int(std::size(kSiblings)); ++nRow)
    {
        const SSibling& sibling = kSiblings[nRow];
        if (!TrySiblingMap(strPath, sibling.m_pszSuffix, material, sibling.m_nChannel, bAssign))
            continue;
        bFound = true;
        // A roughness map enters the Gloss channel inverted.
        if (bAssign && (nRow == kRoughnessRow || nRow == kGlossRow))
        {
            // Written for either row, because a gloss file found after a roughness file takes over
            // the slot and must clear the inversion the earlier row set.
            material.Maps[kGloss].TexInvert = nRow == kRoughnessRow;
            material.Maps[kGloss].m_bReload = true;
        }
    }
    // Covers both slots whenever they name a file, even one assigned before this call, and turns
    // the white from TrySiblingMap into (1, 0, 0).
    if (bAssign)
        for (const int nChannel : {kGloss, kSubsurfaceAmount})
            if (CAssets::STextureSlot& slot = material.Maps[std::size_t(nChannel)]; !slot.TexFilename.empty())
            {
                slot.ColorX = 1.0f;
                slot.ColorY = slot.ColorZ = 0.0f;
            }
    return bFound;
}

std::string NameSourceOfImage(const std::string& strPath)
{
    std::string strSource = strPath;
    // Unlike DropSuffix this also removes a part in the middle: "rock_Color_2k.png" becomes
    // "rock_2k.png".
    EraseLast(strSource, "_Color");
    EraseLast(strSource, "_Albedo");
    return strSource;
}

} // namespace MaterialSiblingMaps
