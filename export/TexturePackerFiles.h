#pragma once

#include <QString>

#include <array>
#include <string>
#include <vector>

// The pair of files that defines a texture packer: the definition (which outputs, their suffixes
// and types) and the packing function the exporter compiles into its packing shader.
namespace TexturePackerFiles
{
// The channel sources are the framework's table (g_asTexturePackingSources).
// The output types as shown, and as the definition names them.
const std::vector<QString>& TypeNames();
const std::vector<QString>& ComponentNames();

constexpr int kMaxTextures = 16;

struct STexture
{
    std::string m_strSuffix;
    // 0 "Auto", 1 "Color", 2 "Texture", 3 "Full Texture".
    int m_nType = 0;
    bool m_bSrgb = true;
    // Sources (rows of Channels) and components (0 red, 1 green, 2 blue, 3 gray) of R, G, B and A.
    std::array<int, 4> m_anSource = {2, 2, 2, 3};
    std::array<int, 4> m_anComponent = {0, 1, 2, 3};
};

// The shader expression of one output channel.
std::string ChannelExpression(int nSource, int nComponent);
// "AlphaIsOpacity", "RgbIsNormal" or empty.
std::string MipGenerationFlag(const STexture& texture);
std::string TypeAttribute(int nType);
// The whole packing function.
std::string ShaderText(const std::vector<STexture>& aTextures);

// Empty when the name can name the two files in one folder, else why not.
QString CheckName(const QString& strName);
// Writes Name.xml and Name.fx into the folder (made when missing), each complete under a
// temporary name before it replaces a file of that name. False with the reason on failure.
bool Write(const QString& strFolder, const QString& strName, const std::vector<STexture>& aTextures,
           QString& strError);
} // namespace TexturePackerFiles
