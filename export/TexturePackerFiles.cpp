/*
 * Turns a list of packed textures into a shader function and an XML definition that names it.
 * Write checks the name, the count and the folder, builds the shader text, then the definition,
 * and puts both in place at the end. Texture n of the list is m_vTexture n in the shader and
 * element "Texture" n in the definition, so the list's order ties the two files together. Source
 * and component numbers are clamped into their tables, while a bad name or too many textures is
 * refused with a message.
 */
#include "export/TexturePackerFiles.h"

#include "framework/CXmlStreamWriter.h"
#include "framework/ZelStaticTables.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>

namespace TexturePackerFiles
{
// The position in this list is the value of m_nType, so the order must match the table in
// TypeAttribute.
const std::vector<QString>& TypeNames()
{
    static const std::vector<QString> s_astrNames = {"Auto", "Color", "Texture", "Full Texture"};
    return s_astrNames;
}

const std::vector<QString>& ComponentNames()
{
    static const std::vector<QString> s_astrNames = {"Red", "Green", "Blue", "Gray"};
    return s_astrNames;
}

namespace
{
// A number below 0 takes the first row and one past the end takes the last, so a lookup cannot
// leave the table.
const STexturePackingSource& Source(int nSource)
{
    return g_asTexturePackingSources[std::size_t(std::clamp(nSource, 0, c_nTexturePackingSources - 1))];
}
} // namespace

std::string ChannelExpression(int nSource, int nComponent)
{
    return TexturePackingShaderText(std::clamp(nSource, 0, c_nTexturePackingSources - 1), std::clamp(nComponent, 0, 3))
        .toStdString();
}

// Matches words in the source labels, so rewording a label in the table can change the flag. Alpha
// is tested first: opacity in alpha together with a normal in red gives "AlphaIsOpacity". For
// normals just the red channel's source is looked at.
std::string MipGenerationFlag(const STexture& texture)
{
    if (std::string(Source(texture.m_anSource[3]).m_szLabel).find("Opacity") != std::string::npos)
        return "AlphaIsOpacity";
    if (std::string(Source(texture.m_anSource[0]).m_szLabel).find("Normal") != std::string::npos)
        return "RgbIsNormal";
    return std::string();
}

// Type 3 is one word here, unlike the shown name "Full Texture".
std::string TypeAttribute(int nType)
{
    static const char* s_aszTypes[] = {"Auto", "Color", "Texture", "FullTexture"};
    return s_aszTypes[std::clamp(nType, 0, 3)];
}

// For texture 0 the body gets four lines from "sOutput.m_vTexture0.r = " to ".a = ", then the
// saturate line and, for sRGB, the conversion. An empty list still gives a complete function
// holding the prologue.
std::string ShaderText(const std::vector<STexture>& aTextures)
{
    std::string strText = "void TexturePacking(STexturePackingInput sInput, inout STexturePackingOutput sOutput)\n{\n";
    for (const char* szLine : g_aszTexturePackingPrologue)
        strText += szLine;
    strText += "\n";
    static const char* s_aszChannels[] = {".r = ", ".g = ", ".b = ", ".a = "};
    for (std::size_t n = 0; n < aTextures.size(); ++n)
    {
        const STexture& texture = aTextures[n];
        const std::string strOut = "\tsOutput.m_vTexture" + std::to_string(n);
        for (std::size_t c = 0; c < 4; ++c)
            strText += strOut + s_aszChannels[c] + ChannelExpression(texture.m_anSource[c], texture.m_anComponent[c]) + ";\n";
        // The clamp to 0 to 1 comes before the sRGB conversion, which then works on values in that
        // range. The conversion covers rgb, so alpha stays linear.
        strText += strOut + " = saturate(sOutput.m_vTexture" + std::to_string(n) + ");\n";
        if (texture.m_bSrgb)
            strText += strOut + ".rgb = LinearTosRgb(sOutput.m_vTexture" + std::to_string(n) + ".rgb);\n";
        strText += "\n";
    }
    return strText + "}\n";
}

// The name becomes part of a path in Write, so separators and ".." would let it point outside the
// folder. Two dots are refused anywhere, as in "oak..old". Spaces around a name are accepted as
// long as something else remains.
QString CheckName(const QString& strName)
{
    if (strName.trimmed().isEmpty())
        return QStringLiteral("The texture packer needs a name.");
    const bool bControl = std::any_of(strName.begin(), strName.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (bControl || strName.contains(u'/') || strName.contains(u'\\') || strName.contains(QStringLiteral(".."))
        || strName.startsWith(u'.'))
        return QStringLiteral("The texture packer name \"%1\" cannot name a file: leave out \"/\", \"\\\", \"..\", a "
                              "leading dot and control characters.")
            .arg(strName);
    return QString();
}

bool Write(const QString& strFolder, const QString& strName, const std::vector<STexture>& aTextures, QString& strError)
{
    strError = CheckName(strName);
    if (!strError.isEmpty())
        return false;
    if (aTextures.size() > std::size_t(kMaxTextures))
    {
        strError = QStringLiteral("There is a limit of 16 textures during texture packing");
        return false;
    }
    if (!QDir().mkpath(strFolder))
    {
        strError = QStringLiteral("The folder [%1] could not be made.").arg(QDir::toNativeSeparators(strFolder));
        return false;
    }
    const QString strBase = QDir(strFolder).filePath(strName);
    const QString strDefinition = strBase + QStringLiteral(".xml");
    const QString strShader = strBase + QStringLiteral(".fx");
    auto cannotWrite = [&](const QString& strPath) {
        strError = QStringLiteral("The texture packer file [%1] could not be written.").arg(QDir::toNativeSeparators(strPath));
        return false;
    };

    // Both files are complete under temporary names before either replaces its old one.
    QSaveFile shader(strShader);
    // A QSaveFile destroyed without commit drops its temporary file, so the early returns below
    // leave an existing shader as it was.
    if (!shader.open(QIODevice::WriteOnly | QIODevice::Text))
        return cannotWrite(strShader);
    const std::string strShaderText = ShaderText(aTextures);
    if (shader.write(strShaderText.data(), qint64(strShaderText.size())) != qint64(strShaderText.size()))
        return cannotWrite(strShader);

    CXmlStreamWriter writer;
    if (!writer.Open(strDefinition.toUtf8().constData(), "Arborvane Texture Packer", false))
        return cannotWrite(strDefinition);
    writer.BeginElement("ArborvaneTexturePacker");
    // The definition stores the shader's file name without a folder, so the pair can be moved
    // together.
    writer.WriteAttribute("Shader", (strName + QStringLiteral(".fx")).toStdString());
    for (std::size_t n = 0; n < aTextures.size(); ++n)
    {
        const STexture& texture = aTextures[n];
        writer.BeginElement("Texture" + std::to_string(n));
        writer.WriteAttribute("Suffix", texture.m_strSuffix);
        writer.WriteAttribute("Type", TypeAttribute(texture.m_nType));
        const std::string strFlag = MipGenerationFlag(texture);
        if (!strFlag.empty())
            writer.WriteAttribute("MipGenerationFlag", strFlag);
        writer.EndElement();
    }
    // The shader goes first. If that fails, the definition is discarded too, so an old definition
    // does not get replaced by one whose shader is missing.
    if (!shader.commit())
    {
        writer.Discard();
        return cannotWrite(strShader);
    }
    if (!writer.Close())
        return cannotWrite(strDefinition);
    return true;
}
} // namespace TexturePackerFiles
