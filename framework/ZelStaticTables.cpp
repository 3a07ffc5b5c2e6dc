/*
 * Holds the constant tables and the few shared objects behind their accessors. The packing sources
 * and the prologue work together: TexturePackingShaderText turns a source and channel into an
 * expression, and some expressions name constants that the prologue declares, so the prologue must
 * precede them in the shader. The clipboards and the random cursor are function-local statics,
 * built on first use.
 */
#include "framework/ZelStaticTables.h"

#include "framework/RandomTable.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMasterXMLInterface.h"

#include <cmath>
#include <cstdint>
#include <mutex>

// The position in this table is the source number that TexturePackingShaderText takes, so
// inserting a row in the middle renumbers those after it. A row with channels must be a single
// name, because a suffix such as ".r" would bind only to the last operand of a longer expression.
const std::array<STexturePackingSource, c_nTexturePackingSources> g_asTexturePackingSources = {{
    {"Empty / Black", "vBlack", true, true},
    {"White", "vWhite", true, true},
    {"Color", "sInput.m_vColor", true, true},
    {"Opacity", "sInput.m_fOpacity", false, false},
    {"Opacity (noisy)", "fNoisyOpacity", false, false},
    {"Normal", "sInput.m_vNormal", true, false},
    {"Normal (flipped green)", "vFlippedGreenNormal", true, false},
    {"Gloss", "sInput.m_fGloss", false, false},
    {"Gloss^2", "sInput.m_fGloss * sInput.m_fGloss", false, false},
    {"Roughness (1-Gloss)", "1.0 - sInput.m_fGloss", false, false},
    {"Roughness (1-Gloss^2)", "1.0 - sInput.m_fGloss * sInput.m_fGloss", false, false},
    {"Specular", "sInput.m_vSpecularColor", true, true},
    {"Metallic", "sInput.m_fMetallic", false, false},
    {"Subsurface Color", "sInput.m_vSubsurfaceColor", true, true},
    {"Subsurface Amount", "sInput.m_fSubsurfaceAmount", false, false},
    {"Subsurface (color*amount)", "vCombinedSubsurface", true, true},
    {"Ambient Occlusion", "sInput.m_fAmbientOcclusion", false, false},
    {"Height", "sInput.m_fHeight", false, false},
    {"Custom", "sInput.m_vCustom", true, true},
    {"Custom2", "sInput.m_vCustom2", true, true},
}};

// Noise of 0 cuts the opacity to a third and noise of 1 leaves it whole; the flipped normal turns
// a green of 0.25 into 0.75.
const std::array<const char*, c_nTexturePackingPrologueLines> g_aszTexturePackingPrologue = {
    "\tconst float3 vBlack = float3(0,0,0);\n",
    "\tconst float3 vWhite = float3(1,1,1);\n",
    "\tconst float3 vFlippedGreenNormal = float3(sInput.m_vNormal.r, 1.0 - sInput.m_vNormal.g, sInput.m_vNormal.b);\n",
    "\tconst float3 vCombinedSubsurface = sInput.m_vSubsurfaceColor * sInput.m_fSubsurfaceAmount;\n",
    "\tconst float fNoisyOpacity = sInput.m_fOpacity * (sInput.m_fNoise * 2.0 + 1.0) / 3.0;\n",
};

QString TexturePackingShaderText(int nSource, int nChannel)
{
    if (nSource < 0 || nSource >= c_nTexturePackingSources)
        return QString();
    const STexturePackingSource& sSource = g_asTexturePackingSources[size_t(nSource)];
    const QString strExpression = QString::fromLatin1(sSource.m_szExpression);
    // Scalar sources have no component to pick: source 7 gives "sInput.m_fGloss" for channel 1,
    // where source 2 gives "sInput.m_vColor.g".
    if (!sSource.m_bChannels)
        return strExpression;
    switch (nChannel)
    {
    case 0:
        return strExpression + ".r";
    case 1:
        return strExpression + ".g";
    case 2:
        return strExpression + ".b";
    case 3:
        return "Luminance(" + strExpression + ")";
    default:
        return strExpression;
    }
}

const std::array<const char*, c_nMaterialChannels> g_aszMaterialChannelNames = {
    "Color", "Opacity", "Normal", "Gloss", "SubsurfaceColor", "SubsurfaceAmount", "AO", "Height", "Custom", "Custom2"};

// A new format needs its pattern twice, in the combined first entry and in an entry of its own.
const char* const g_szMeshFileFilter =
    "Supported meshes (*.avm *.obj *.avr *.fbx *.xml);;Arborvane mesh (*.avm);;Wavefront object (*.obj);;"
    "Autodesk FBX (*.fbx);;Arborvane raw file (*.xml);;All files (*.*)";

// Paired by index with the item names below: entry 3 is "Nodes" here and "Node" there, so both
// arrays must change together.
const std::array<const char*, c_nDocumentObjectGroups> g_aszDocumentGroupElements = {
    "Forces", "Generators", "Links", "Nodes", "CollisionObjects", "SceneCameras", "Projectors", "GeoCaptures"};
const std::array<const char*, c_nDocumentObjectGroups> g_aszDocumentItemElements = {
    "Force", "Generator", "Link", "Node", "CollisionObject", "SceneCamera", "Projector", "GeoCapture"};

ZelBezierSpline& ZelCurveClipboard()
{
    static ZelBezierSpline s_curve;
    return s_curve;
}

ZelMasterXMLInterface& ZelXmlClipboard()
{
    static ZelMasterXMLInterface s_document;
    return s_document;
}

int DrawSharedNodeRandom()
{
    static std::mutex s_lock;
    // Seeded once, on the first call; the language makes this initialisation thread-safe, and the
    // lock below covers the draws.
    static std::uint32_t s_uiIndex = []
    {
        std::uint32_t uiIndex = 0;
        SeedRandomIndex(uiIndex, 0);
        return uiIndex;
    }();
    std::lock_guard<std::mutex> lock(s_lock);
    // Truncation turns a draw of 0.5 into 512, and draws below 1 stay at or under 1023.
    return int(std::trunc(DrawRandom(s_uiIndex) * 1024.0f));
}
