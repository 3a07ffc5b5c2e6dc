#pragma once

#include <QString>

#include <array>

class ZelBezierSpline;
class ZelMasterXMLInterface;

// Vocabulary shared by several dialogs, exporters and the document code, and the few process-wide
// objects they share. Everything here is read-only after start-up except the singletons, which
// change only through their own operations.

// One source of the texture packer: a label for the dialog's lists and the shader expression it
// pastes into the generated packing shader.
struct STexturePackingSource
{
    const char* m_szLabel;
    const char* m_szExpression;
    bool m_bChannels; // three components: the dialog offers a channel choice
    bool m_bSrgb;     // initial state of the dialog's "sRGB" check box
};

inline constexpr int c_nTexturePackingSources = 20;
extern const std::array<STexturePackingSource, c_nTexturePackingSources> g_asTexturePackingSources;

// Defines the names that some sources' expressions use; pasted before them in the packing shader.
inline constexpr int c_nTexturePackingPrologueLines = 5;
extern const std::array<const char*, c_nTexturePackingPrologueLines> g_aszTexturePackingPrologue;

// The shader text of a source for a channel (0 to 2 a component, 3 the luminance); a source without
// channels gives its expression whatever the channel. An unknown source gives an empty text.
QString TexturePackingShaderText(int nSource, int nChannel);

// Names of a material's texture channels, by channel index.
inline constexpr int c_nMaterialChannels = 10;
extern const std::array<const char*, c_nMaterialChannels> g_aszMaterialChannelNames;

extern const char* const g_szMeshFileFilter;

// Object groups of the model document, in the order loading, importing and undoing walk them:
// one group element holding one item element per object.
inline constexpr int c_nDocumentObjectGroups = 8;
extern const std::array<const char*, c_nDocumentObjectGroups> g_aszDocumentGroupElements;
extern const std::array<const char*, c_nDocumentObjectGroups> g_aszDocumentItemElements;

// Fixed texts that several places compare against.
inline constexpr const char* c_szPropertyFavoritesGroup = "PropertyFavorites";
inline constexpr const char* c_szFavoritesCategory = "Favorites";
inline constexpr const char* c_szFileBrowserDateFormat = "h:mmA  d MMM yyyy";
inline constexpr const char* c_szReturnForceName = "Return";
inline constexpr const char* c_szUpgradeGeneratorUndoLabel = "Upgrade generator";
inline constexpr const char* c_szFanClipboardTag = "Fan object";
inline constexpr const char* c_szUnknownGuid = "&$UNKNOWN&$";
inline constexpr const char* c_szForcesKeyPrefix = "Forces:";
inline constexpr const char* c_szOffsetSuffix = " (offset)";
inline constexpr const char* c_szGeneratedChoice = "Generated";
inline constexpr const char* c_szVertexDisplacementName = "VertexDisplacement";

// The generation editor's initial view settings.
inline constexpr std::array<float, 2> c_afGenerationEditorView = {1.98f, -1.875f};

// The curve that "Copy" on a curve fills and "Paste" reads; "Paste" is offered only while it holds points.
ZelBezierSpline& ZelCurveClipboard();

// The XML document through which generators are copied and pasted.
ZelMasterXMLInterface& ZelXmlClipboard();

// Every node draws one entry of the shared random table at construction through one process-wide
// cursor seeded with 0 and keeps it as an integer from 0 to 1023. Safe from any thread; the order
// of draws is the order of calls.
int DrawSharedNodeRandom();
