/*
 * Loads, uploads and binds the textures of materials and fills the constants their shaders read.
 * Twelve slots are packed in pairs into six combined textures, and a changed slot is marked by
 * m_bReload. ApplyMaterial refreshes the marked pairs, which are either built at once or queued on
 * the streamer with a placeholder shown meanwhile. ConsumeStreamedTextures later collects the
 * queued results, and both routes end in UploadCombinedTexture. Pixel buffers travel inside the
 * request and are freed by whoever takes the result. CreateGLResources supplies the solid textures
 * that stand in for missing ones, and ReleaseGLResources deletes them.
 */
#include "assets/CAssets.h"

#include "assets/CAssetsOwner.h"
#include "assets/CTextureStreamer.h"
#include "assets/CTextureStreamerAPI.h"
#include "assets/STextureStreamRequest.h"
#include "assets/TextureStreamLoading.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTexture.h"
#include "framework/ZelTextureAnisotropy.h"
#include "framework/ZelTextureWrites.h"

#include <QString>

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <future>
#include <new>
#include <vector>

namespace
{

// Colour slot and alpha slot of each combined texture.
constexpr int kaPairs[CAssets::c_nCombinedTextures][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {10, 8}, {11, 9}};
// The slots in the order of the shaders' colour matrices: texture-pair order.
constexpr int kaMatrixSlots[CAssets::c_nTextureSlots] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 8, 11, 9};

// Placeholders of one colour are 16 x 16, with room for the smaller levels as the streamer's own.
constexpr int kPlaceholderSide = 16;
// A 16 x 16 picture and its halvings down to 1 x 1 take 256 + 64 + 16 + 4 + 1 = 341 pixels, which
// fits.
constexpr size_t kPlaceholderPixels = 342;
// A stored placeholder picture larger than this on a side is taken for damage, not a picture.
constexpr std::int64_t kLargestPlaceholderSide = 1 << 16;

// These constants hold red in the high byte and alpha in the low one, as CreateSolidColorTexture
// unpacks them: 0x8080FFFF is red 128, green 128, blue 255, alpha 255. FillPacked uses a different
// layout, so the two kinds of packed colour must not be mixed.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kFlatNormal = 0x8080FFFFu;
constexpr std::uint32_t kWhiteTransparent = 0xFFFFFF00u;
constexpr std::uint32_t kTransparent = 0x00000000u;
constexpr std::uint32_t kBlack = 0x000000FFu;
constexpr std::uint32_t kGrey = 0x303030FFu;
constexpr std::uint32_t kWhiteHalfAlpha = 0xFFFFFF80u;

// A packed colour stored little-endian: the bytes blue, green, red, alpha.
void FillPacked(std::uint8_t* pPixels, size_t nPixels, std::uint32_t nColor)
{
    // Alpha is the high byte here and blue the low one: 0xFF8040C0 is written as C0 40 80 FF. That
    // is the order the GL_BGRA upload reads.
    for (size_t i = 0; i < nPixels; ++i)
    {
        pPixels[4 * i] = std::uint8_t(nColor);
        pPixels[4 * i + 1] = std::uint8_t(nColor >> 8);
        pPixels[4 * i + 2] = std::uint8_t(nColor >> 16);
        pPixels[4 * i + 3] = std::uint8_t(nColor >> 24);
    }
}

// The inverse of FillPacked, so a colour picked from an uploaded level and kept in the material
// comes back unchanged as a placeholder. Assembling it from bytes makes the result independent of
// the machine's byte order.
std::uint32_t ReadPacked(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// Whole texels of a size the request carries as a real; 0 for anything unusable.
int TexelCount(float fSize)
{
    // NaN fails both comparisons and gives 0, and the upper bound keeps the cast to int in range.
    // Fractions are cut off: 16.9 gives 16.
    return fSize >= 1.0f && fSize <= float(1 << 24) ? int(fSize) : 0;
}

// The placeholder a request brings when it goes through the queue: the stored picture for the
// colour texture, the stored colours for the next three, nothing for the others.
void MakePlaceholder(const CAssets::SMaterial& material, STextureStreamRequest& request)
{
    switch (request.TextureIndex)
    {
    case 0:
    {
        // The sizes are widened to 64 bits before they are multiplied. With each side at most
        // 65536 the byte count reaches 2^34 at most, which would overflow an int.
        const std::int64_t nWidth = std::int64_t(TexelCount(material.SizeX));
        const std::int64_t nHeight = std::int64_t(TexelCount(material.SizeY));
        // The size comes from the document: it may not claim more pixels than the picture holds.
        if (material.Placeholder.empty() || nWidth <= 0 || nHeight <= 0 || nWidth > kLargestPlaceholderSide ||
            nHeight > kLargestPlaceholderSide || std::uint64_t(nWidth * nHeight * 4) > material.Placeholder.size())
            return;
        // The upload reads every level while both sides exceed 8, so they are built behind level 0.
        const size_t nLevel0 = size_t(nWidth * nHeight * 4);
        // Room for level 0 and a third more for the levels behind it. For 16 x 16 that is 4 * 341
        // = 1364 bytes, of which level 0 takes 1024.
        const size_t nBytes = 4 * size_t(nWidth * nHeight * 4 / 3);
        std::uint8_t* pPixels = new (std::nothrow) std::uint8_t[nBytes];
        if (pPixels == nullptr)
            return;
        std::memcpy(pPixels, material.Placeholder.data(), nLevel0);
        std::fill(pPixels + nLevel0, pPixels + nBytes, std::uint8_t(0));
        BuildStreamedMipLevels(pPixels, int(nWidth), int(nHeight), false);
        // The request owns the buffer from here on. It must come from new[], because
        // TakeLoadedCombinedTexture and ConsumeStreamedTextures release it with delete[].
        request.Pixels = pPixels;
        request.OutputWidth = float(nWidth);
        request.OutputHeight = float(nHeight);
        return;
    }
    case 1:
    case 2:
    case 3:
    {
        const std::uint32_t nColor = request.TextureIndex == 1   ? material.NormalGloss
                                     : request.TextureIndex == 2 ? material.SpecularMetal
                                                                 : material.Subsurface;
        std::uint8_t* pPixels = new (std::nothrow) std::uint8_t[4 * kPlaceholderPixels];
        if (pPixels == nullptr)
            return;
        // The whole buffer gets one colour, so the smaller levels need no averaging and
        // BuildStreamedMipLevels is not called.
        FillPacked(pPixels, kPlaceholderPixels, nColor);
        request.Pixels = pPixels;
        request.OutputWidth = float(kPlaceholderSide);
        request.OutputHeight = float(kPlaceholderSide);
        return;
    }
    default: return;
    }
}

// What a library without a model reads: a neutral light, no forced culling.
const CAssetsOwner& OwnerOrDefault(const CAssetsOwner* pOwner)
{
    // Built on first use and shared by later calls, so callers can read the settings through a
    // reference without testing for null.
    static const CAssetsOwner s_neutral;
    return pOwner != nullptr ? *pOwner : s_neutral;
}

// Slot colours are kept in sRGB, while the constants take them linear. Scalar slots skip this
// conversion and pass ColorX on as it is.
SMaterialShaderConstants::SVector3 LinearColor(const CAssets::STextureSlot& slot)
{
    const float afColor[3] = {slot.ColorX, slot.ColorY, slot.ColorZ};
    SMaterialShaderConstants::SVector3 vLinear;
    CAssets::SrgbToLinear(vLinear.data(), afColor);
    return vLinear;
}

// Variations is a flat run of colours with three floats each, so variation 2 starts at float 6.
// nVariation must be 0 to 2.
SMaterialShaderConstants::SVector3 LinearVariation(const CAssets::SMaterial& material, int nVariation)
{
    SMaterialShaderConstants::SVector3 vLinear;
    CAssets::SrgbToLinear(vLinear.data(), material.Variations.data() + 3 * nVariation);
    return vLinear;
}

// Sets each matrix to the identity: in a 4 x 4 matrix stored flat, the indices divisible by 5 (0,
// 5, 10 and 15) are the diagonal.
void ResetColorMatrices(SMaterialShaderConstants& constants)
{
    for (SMaterialShaderConstants::SColorMatrix& matrix : constants.m_aColorMatrices)
    {
        for (int i = 0; i < 16; ++i)
            matrix[size_t(i)] = i % 5 == 0 ? 1.0f : 0.0f;
    }
}

// The material's own values; the light's settings and the texture size are the caller's.
void FillMaterialConstants(const CAssets::SMaterial& material, const CAssetsOwner& owner,
                           SMaterialShaderConstants& constants)
{
    const auto& maps = material.Maps;
    constants.m_fTwoSided = material.TwoSided ? 1.0f : 0.0f;
    constants.m_vColorTint = LinearColor(maps[CAssets::SLOT_COLOR]);
    constants.m_fOpacity = maps[CAssets::SLOT_OPACITY].ColorX;
    // The reciprocal is stored, so a strength of 0.5 gives 2. The floor of 0.001 avoids a division
    // by zero and caps the result at about 1000 for zero or negative strengths.
    constants.m_fInvNormalStrength = 1.0f / std::max(maps[CAssets::SLOT_NORMAL].ColorX, 0.001f);
    constants.m_fGloss = maps[CAssets::SLOT_GLOSS].ColorX;
    constants.m_vSpecularTint = LinearColor(maps[CAssets::SLOT_SPECULAR]);
    constants.m_fMetallic = maps[CAssets::SLOT_METALLIC].ColorX;
    constants.m_vSubsurfaceTint = LinearColor(maps[CAssets::SLOT_SUBSURFACE_COLOR]);
    constants.m_fSubsurfaceAmount = maps[CAssets::SLOT_SUBSURFACE_AMOUNT].ColorX;
    constants.m_vCustomTint = LinearColor(maps[CAssets::SLOT_CUSTOM]);
    constants.m_fAmbientOcclusion = maps[CAssets::SLOT_AO].ColorX;
    constants.m_vCustom2Tint = LinearColor(maps[CAssets::SLOT_CUSTOM2]);
    constants.m_fHeight = maps[CAssets::SLOT_HEIGHT].ColorX;
    constants.m_fVariationAmount = material.VariationAmount;
    constants.m_vVariation1 = LinearVariation(material, 0);
    constants.m_vVariation2 = LinearVariation(material, 1);
    constants.m_vVariation3 = LinearVariation(material, 2);
    constants.m_vTexCoordScale = {1.0f, 1.0f};
    // The matrix index follows the texture pairs and not the slot numbers: matrix 8 is filled from
    // slot 10 and matrix 9 from slot 8. A change to kaPairs therefore needs the same change in
    // kaMatrixSlots.
    for (int i = 0; i < CAssets::c_nTextureSlots; ++i)
        maps[size_t(kaMatrixSlots[i])].GetColorMatrix(constants.m_aColorMatrices[size_t(i)].data(), false, false);
    constants.m_fModelDrawSwitch = owner.GetDrawSwitch() ? 1.0f : 0.0f;
    constants.m_vMaterialExtra1 = {};
    constants.m_vMaterialExtra2 = {};
    constants.m_fFlipBacksideNormals = owner.GetFlipBacksideNormals() ? 1.0f : 0.0f;
}

// Binds without touching the texture's filtering.
void BindTexture2D(std::uint32_t nName, int nUnit)
{
    // Leaves unit nUnit active. Callers switch back to GL_TEXTURE0 after their loop, so that later
    // binds do not land on the last unit.
    glActiveTexture(GLenum(GL_TEXTURE0 + nUnit));
    glBindTexture(GL_TEXTURE_2D, nName);
}

// Texture units need the entry points GLEW loads; before that nothing can be bound per unit.
bool CanBindUnits()
{
    return ZelTexture::CanUseOpenGL() && glActiveTexture != nullptr;
}

} // namespace

// Only sets flags and asks for a redraw; the files are read when the material is next refreshed.
// An unknown ID is ignored.
void CAssets::InvalidateMaterialTextures(int nMaterialId)
{
    const int nIndex = FindMaterialIndex(nMaterialId);
    if (nIndex < 0)
        return;
    for (STextureSlot& slot : m_vMaterials[nIndex].Maps)
        slot.m_bReload = true;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

// For a change of the application's preferred texture size. GetTextureSizeLimit falls back on that
// preference for resolutions outside 1 to 6, so those materials are the ones to reload. No redraw
// is requested when none was marked.
void CAssets::InvalidatePreferredSizeTextures()
{
    bool bMarked = false;
    for (SMaterial& material : m_vMaterials)
    {
        // Resolutions 1 to 6 name a limit of their own.
        if (material.Resolution >= 1 && material.Resolution <= 6)
            continue;
        for (STextureSlot& slot : material.Maps)
            slot.m_bReload = true;
        bMarked = true;
    }
    if (ZelSysApp* pApp = ZelSysApp::Get(); pApp != nullptr && bMarked)
        pApp->RequestRedraw();
}

// The sRGB decoding curve, applied to each channel: 0.5 becomes about 0.214. Values at or below
// the threshold, negative ones included, take the linear branch, so pow never gets a negative
// base. Each input is read before its output is written, so both arrays may be the same.
void CAssets::SrgbToLinear(float afOut[3], const float afIn[3])
{
    for (int i = 0; i < 3; ++i)
    {
        const float c = afIn[i];
        afOut[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
}

// Needs a current OpenGL context. The caller owns the returned name, and the texture is still
// bound on return.
std::uint32_t CAssets::CreateSolidColorTexture(std::uint32_t nColor)
{
    GLuint nName = 0;
    glGenTextures(1, &nName);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, nName);
    // GL_NEAREST uses no mip levels, so the single level uploaded below makes a complete texture.
    // The default minifying filter would expect a full chain.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // High byte first: red, green, blue, alpha whatever the machine's byte order.
    const std::array<GLubyte, 4> aTexel = {GLubyte(nColor >> 24), GLubyte(nColor >> 16), GLubyte(nColor >> 8),
                                           GLubyte(nColor)};
    std::array<GLubyte, 4 * 4 * 4> aPixels;
    for (size_t i = 0; i < aPixels.size(); ++i)
        aPixels[i] = aTexel[i % 4];
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, aPixels.data());
    ZelNoteTextureWrite(nName);
    return nName;
}

// Gives the longest side a material's textures may have, in texels. Resolution 1 asks the driver
// for its maximum, 2 to 6 are fixed sizes, and other values use the application's preference, or
// 2048 without an application.
int CAssets::GetTextureSizeLimit(int nResolution)
{
    switch (nResolution)
    {
    case 1:
    {
        // Starting from 0 makes a missing context and an unanswered query look alike: both go on
        // to the preference below.
        GLint nLargest = 0;
        if (ZelTexture::CanUseOpenGL())
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nLargest);
        if (nLargest > 0)
            return nLargest;
        break; // without a context there is no limit to ask for
    }
    case 2: return 4096;
    case 3: return 2048;
    case 4: return 1024;
    case 5: return 512;
    case 6: return 256;
    default: break;
    }
    ZelSysApp* pApp = ZelSysApp::Get();
    const int nPreference = pApp != nullptr ? pApp->GetMaxTextureResolution() : 2048;
    // Every texture is at least 16 x 16; a smaller limit would leave it without a level to draw.
    return std::max(nPreference, 16);
}

// Runs each time a material is applied, so it does nothing for pairs without a flag. One flagged
// slot reloads its partner too, because both share one texture.
void CAssets::RefreshMaterialTextures(SMaterial& material)
{
    bool bRequested = false;
    for (int t = 0; t < c_nCombinedTextures; ++t)
    {
        STextureSlot& slotA = material.Maps[size_t(kaPairs[t][0])];
        STextureSlot& slotB = material.Maps[size_t(kaPairs[t][1])];
        if (!slotA.m_bReload && !slotB.m_bReload)
            continue;
        // Geometry reads the height texture, so it never waits for the streamer.
        if (kaPairs[t][1] == SLOT_HEIGHT)
            slotB.m_bLoadImmediately = true;
        RequestCombinedTexture(material, t, kaPairs[t][0], kaPairs[t][1]);
        // Cleared whether or not the load succeeds. A file that cannot be read is thus not tried
        // again on every draw, but only once something sets the flag again.
        slotA.m_bReload = false;
        slotB.m_bReload = false;
        bRequested = true;
    }
    if (bRequested)
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RefreshMaterialPreviews();
    }
}

void CAssets::LoadMaterialTexturesNow(SMaterial& material)
{
    LoadMaterialTexturesNow(std::vector<SMaterial*>{&material});
}

// Builds the unfinished textures of several materials before returning, for callers that cannot
// wait for the streamer. The requests are gathered first; files may then be read on other threads,
// but the uploads stay on the calling thread. The pointers must be non-null and stay valid
// throughout.
void CAssets::LoadMaterialTexturesNow(const std::vector<SMaterial*>& apMaterials)
{
    struct SLoad
    {
        SMaterial* m_pMaterial = nullptr;
        STextureStreamRequest m_request;
        std::future<void> m_read;
    };
    // Filled completely before the first read starts. The reading threads hold references to the
    // requests inside, and a later push_back could move them.
    std::vector<SLoad> aLoads;
    for (SMaterial* pMaterial : apMaterials)
    {
        for (int t = 0; t < c_nCombinedTextures; ++t)
        {
            STextureSlot& slotA = pMaterial->Maps[size_t(kaPairs[t][0])];
            STextureSlot& slotB = pMaterial->Maps[size_t(kaPairs[t][1])];
            // A pair with a queued load has its flags cleared already but may still show a
            // placeholder, so the count is tested as well.
            if (!slotA.m_bReload && !slotB.m_bReload && pMaterial->m_anStreamingLoads[size_t(t)] == 0)
                continue;
            aLoads.push_back({pMaterial, CombinedTextureRequest(*pMaterial, t, kaPairs[t][0], kaPairs[t][1]), {}});
            slotA.m_bReload = false;
            slotB.m_bReload = false;
        }
    }
    // Without a streamer each request reads only its own files: a few are read ahead on threads
    // of their own while the one before reaches the card. Each holds its whole mip chain.
    constexpr std::size_t kuReadAhead = 8;
    const auto readAhead = [&](std::size_t i) {
        if (!m_pTextureStreamer && i < aLoads.size())
            aLoads[i].m_read = std::async(std::launch::async, [&request = aLoads[i].m_request] { LoadTextureRequest(request); });
    };
    // Starts reads 0 to 7; each turn of the loop below then adds the one eight places ahead. With
    // ten loads, turn 0 starts read 8, turn 1 starts read 9, and later turns start none. This
    // bounds the number of decoded images held in memory at once.
    for (std::size_t i = 0; i < kuReadAhead; ++i)
        readAhead(i);
    for (std::size_t i = 0; i < aLoads.size(); ++i)
    {
        readAhead(i + kuReadAhead);
        SLoad& load = aLoads[i];
        // A future is valid only if readAhead started it, which happens only without a streamer.
        // The other branch can therefore use m_pTextureStreamer without a test. The get call waits
        // for the read and passes on an exception thrown by it.
        if (load.m_read.valid())
            load.m_read.get();
        else
            m_pTextureStreamer->RequestTexture(load.m_request, true);
        // Uploads and frees the pixels before the next turn, so finished images do not pile up.
        TakeLoadedCombinedTexture(*load.m_pMaterial, load.m_request, true);
    }
}

// Describes the work for one pair without changing the material. The material's ID and the texture
// index go along, so that a result arriving later can find its way back.
STextureStreamRequest CAssets::CombinedTextureRequest(const SMaterial& material, int nTexture, int nSlotA, int nSlotB)
{
    const STextureSlot& slotA = material.Maps[size_t(nSlotA)];
    const STextureSlot& slotB = material.Maps[size_t(nSlotB)];
    STextureStreamRequest request;
    request.MaterialID = material.ID;
    request.TextureIndex = nTexture;
    // Settled while the request is built, since resolution 1 queries OpenGL and the files may be
    // read on a thread without a context.
    request.MaxSize = GetTextureSizeLimit(material.Resolution);
    request.SlotA = nSlotA;
    request.SlotB = nSlotB;
    request.SourceB = slotB.TexSource;
    // A disabled slot contributes nothing: its channel takes the defaults.
    if (slotA.TexEnabled)
    {
        request.FileA = slotA.TexFilename;
        // Generate is dereferenced for an enabled slot, so it must not be null there.
        request.GenerateA = *slotA.Generate;
    }
    if (slotB.TexEnabled)
    {
        request.FileB = slotB.TexFilename;
        request.GenerateB = *slotB.Generate;
    }
    return request;
}

// An immediate request comes back with its pixels and is uploaded before this returns. A queued
// one brings at most a placeholder, and ConsumeStreamedTextures delivers the real texture later.
// Indices out of range are ignored.
void CAssets::RequestCombinedTexture(SMaterial& material, int nTexture, int nSlotA, int nSlotB, bool bImmediate)
{
    if (nTexture < 0 || nTexture >= c_nCombinedTextures || nSlotA < 0 || nSlotA >= c_nTextureSlots || nSlotB < 0 ||
        nSlotB >= c_nTextureSlots)
        return;
    const STextureSlot& slotA = material.Maps[size_t(nSlotA)];
    const STextureSlot& slotB = material.Maps[size_t(nSlotB)];
    STextureStreamRequest request = CombinedTextureRequest(material, nTexture, nSlotA, nSlotB);

    // Without a streamer (headless runs, tools) nothing would ever deliver a queued result.
    bImmediate = bImmediate || slotA.m_bLoadImmediately || slotB.m_bLoadImmediately || !m_pTextureStreamer;
    if (!bImmediate)
    {
        MakePlaceholder(material, request);
        // Counted before the request is handed over. ConsumeStreamedTextures takes one off for
        // each finished result, and HasOutstandingStreamedTextures reads the count.
        if (CTextureStreamer::HasWork(request))
            ++material.m_anStreamingLoads[size_t(nTexture)];
    }
    if (m_pTextureStreamer)
        m_pTextureStreamer->RequestTexture(request, bImmediate);
    else
        LoadTextureRequest(request);
    TakeLoadedCombinedTexture(material, request, bImmediate);
}

// Takes over the request's pixels: they are freed whether or not they were uploaded, and the
// pointer is cleared. A request without pixels changes nothing.
void CAssets::TakeLoadedCombinedTexture(SMaterial& material, STextureStreamRequest& request, bool bImmediate)
{
    const int nTexture = request.TextureIndex;
    if (request.Pixels == nullptr)
        return;
    // A placeholder never replaces a texture that is already there.
    if (bImmediate || material.m_aCombinedTextures[size_t(nTexture)] == 0)
    {
        UploadCombinedTexture(material, request);
        // ID -1 marks the default material, which raises no displacement change. For the others
        // the height map is flagged first, so the tree model already sees the flag when it is
        // told.
        if (request.SlotB == SLOT_HEIGHT && request.MaterialID != -1)
        {
            material.m_bRefreshHeightMap = true;
            if (m_pTreeModel)
                m_pTreeModel->OnDisplacementAssetsChanged(true, true);
        }
    }
    delete[] request.Pixels;
    request.Pixels = nullptr;
}

// Works in two stages: first the results are recorded in the material, then the levels go to the
// card. Without an OpenGL context the first stage still runs, so sizes, value range and
// placeholder are kept. The pixels are only read here; the caller frees them.
void CAssets::UploadCombinedTexture(SMaterial& material, const STextureStreamRequest& request)
{
    const int t = request.TextureIndex;
    if (t < 0 || t >= c_nCombinedTextures || request.SlotA < 0 || request.SlotA >= c_nTextureSlots ||
        request.SlotB < 0 || request.SlotB >= c_nTextureSlots)
        return;
    ++m_uTextureRevision;
    STextureSlot& slotA = material.Maps[size_t(request.SlotA)];
    STextureSlot& slotB = material.Maps[size_t(request.SlotB)];
    // Assigned on success as well, so a load that works clears the mark of an earlier failure and
    // ends the use of the error material.
    slotA.m_bLoadFailed = request.FailedA;
    slotB.m_bLoadFailed = request.FailedB;
    if (request.Loaded)
    {
        slotA.TexSizeX = request.SizeA[0];
        slotA.TexSizeY = request.SizeA[1];
        slotB.TexSizeX = request.SizeB[0];
        slotB.TexSizeY = request.SizeB[1];
        slotB.m_fValueMin = request.ValueMin;
        slotB.m_fValueMax = request.ValueMax;
        slotB.m_fValueMean = request.ValueMean;
        material.m_aCombinedTextureSizes[size_t(t)] = {request.OutputWidth, request.OutputHeight};
    }
    // A failed slot keeps the texture it had; the material draws as the error material meanwhile.
    if (request.FailedA || request.FailedB || request.Pixels == nullptr)
        return;

    // The levels in the buffer: each while both sides exceed 8, halving.
    struct SLevel
    {
        size_t m_nOffset;
        int m_nWidth;
        int m_nHeight;
    };
    std::vector<SLevel> aLevels;
    const int nWidth = TexelCount(request.OutputWidth);
    const int nHeight = TexelCount(request.OutputHeight);
    size_t nOffset = 0;
    // A 64 x 32 texture gives 64 x 32 at offset 0 and 32 x 16 at offset 8192; the next would be 16
    // x 8 and is left out. Offsets and stopping rule must match the way the buffer was filled.
    for (int w = nWidth, h = nHeight; w > 8 && h > 8; w /= 2, h /= 2)
    {
        aLevels.push_back({nOffset, w, h});
        nOffset += size_t(w) * size_t(h) * 4;
    }

    // The smallest level stays with the document, so a reopened model shows it while it streams.
    if (nWidth > 16 && nHeight > 16 && !aLevels.empty())
    {
        // The size test above keeps a 16 x 16 placeholder from being written back as if it were a
        // real texture. A 1024 x 512 image ends at 32 x 16, so the document stores 2048 bytes for
        // it.
        const SLevel& last = aLevels.back();
        const std::uint8_t* pLast = request.Pixels + last.m_nOffset;
        if (t == 0)
        {
            material.SizeX = float(last.m_nWidth);
            material.SizeY = float(last.m_nHeight);
            material.Placeholder.assign(pLast, pLast + size_t(last.m_nWidth) * size_t(last.m_nHeight) * 4);
        }
        else if (t <= 3)
        {
            // Textures 1 to 3 keep one colour instead of a picture, the texel in the middle of the
            // smallest level. For 16 x 16 that is texel 8 * 16 + 8 = 136.
            const size_t nCentre = size_t(last.m_nHeight / 2) * size_t(last.m_nWidth) + size_t(last.m_nWidth / 2);
            const std::uint32_t nColor = ReadPacked(pLast + 4 * nCentre);
            (t == 1 ? material.NormalGloss : t == 2 ? material.SpecularMetal : material.Subsurface) = nColor;
        }
    }

    if (!ZelTexture::CanUseOpenGL())
        return;
    // The name is made once and reused on later uploads, so a reload replaces the picture without
    // leaking a texture.
    GLuint nName = material.m_aCombinedTextures[size_t(t)];
    if (nName == 0)
    {
        glGenTextures(1, &nName);
        material.m_aCombinedTextures[size_t(t)] = nName;
    }
    glBindTexture(GL_TEXTURE_2D, nName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Rows are packed tightly, whatever earlier uploads left in the unpack state.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // Four-byte texels would meet the default alignment as well, but a value left by another
    // upload could pad the rows and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0; i < aLevels.size(); ++i)
    {
        const SLevel& level = aLevels[i];
        glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, level.m_nWidth, level.m_nHeight, 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, request.Pixels + level.m_nOffset);
    }
    // The chain stops before 1 x 1. Without this limit OpenGL would treat the texture as
    // incomplete under mipmap filtering. Two levels give a maximum level of 1.
    if (!aLevels.empty())
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(aLevels.size() - 1));
    ZelNoteTextureWrite(nName);
    // The parameter is defined only by these extensions; setting it without them would raise an
    // OpenGL error.
    if (GLEW_EXT_texture_filter_anisotropic || GLEW_ARB_texture_filter_anisotropic)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, ZelTextureAnisotropy(16.0f));
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

// Tested on delivery and not when the request is queued, because a slot may have been switched to
// immediate loading in between. The slot numbers are checked before they index Maps.
bool CAssets::AcceptsStreamedTexture(const SMaterial& material, const STextureStreamRequest& request) const
{
    if (request.SlotA < 0 || request.SlotA >= c_nTextureSlots || request.SlotB < 0 ||
        request.SlotB >= c_nTextureSlots)
        return false;
    // A pair that loads at once by now has had its result built already.
    return !material.Maps[size_t(request.SlotA)].m_bLoadImmediately &&
           !material.Maps[size_t(request.SlotB)].m_bLoadImmediately;
}

// Empties the streamer's queue of finished results. It uploads, so it belongs on the thread that
// owns the OpenGL context. A result whose material has since been removed is dropped, but its
// pixels are still freed.
void CAssets::ConsumeStreamedTextures()
{
    if (!m_pTextureStreamer)
        return;
    for (;;)
    {
        STextureStreamRequest request;
        if (!m_pTextureStreamer->TakeFinishedTexture(request))
            break;
        const int nIndex = request.MaterialID == -1 ? -1 : FindMaterialIndex(request.MaterialID);
        if (request.MaterialID == -1 || nIndex >= 0)
        {
            SMaterial& owner = nIndex >= 0 ? m_vMaterials[size_t(nIndex)] : m_DefaultMaterial;
            if (request.TextureIndex >= 0 && request.TextureIndex < c_nCombinedTextures)
            {
                // Lowered before the result is judged, so rejected and failed results count as
                // delivered too. Otherwise HasOutstandingStreamedTextures would stay true for
                // good. The floor at 0 keeps a surplus result from hiding a later load.
                int& nQueued = owner.m_anStreamingLoads[size_t(request.TextureIndex)];
                nQueued = std::max(0, nQueued - 1);
            }
        }
        if (nIndex >= 0 && AcceptsStreamedTexture(m_vMaterials[size_t(nIndex)], request))
        {
            SMaterial& material = m_vMaterials[size_t(nIndex)];
            UploadCombinedTexture(material, request);
            if (request.SlotB == SLOT_HEIGHT)
            {
                material.m_bRefreshHeightMap = true;
                if (m_pTreeModel)
                    m_pTreeModel->OnDisplacementAssetsChanged(true, true);
            }
        }
        delete[] request.Pixels;
        request.Pixels = nullptr;
    }
}

// Goes by the counts kept in the materials and does not ask the streamer. Without a streamer every
// request is loaded at once, so nothing can be outstanding.
bool CAssets::HasOutstandingStreamedTextures() const
{
    if (!m_pTextureStreamer)
        return false;
    const auto Queued = [](const SMaterial& material) {
        return std::any_of(material.m_anStreamingLoads.begin(), material.m_anStreamingLoads.end(),
                           [](int nQueued) { return nQueued > 0; });
    };
    return Queued(m_DefaultMaterial) || std::any_of(m_vMaterials.begin(), m_vMaterials.end(), Queued);
}

// Prepares the OpenGL state and m_MaterialConstants for drawing with a material. An unknown ID
// gets the default material. The array returned is always four ones; the material's colours travel
// in the constants.
float* CAssets::ApplyMaterial(float afOut[4], int nId)
{
    std::fill(afOut, afOut + 4, 1.0f);
    const CAssetsOwner& owner = OwnerOrDefault(m_pTreeModel);
    SMaterialShaderConstants& constants = m_MaterialConstants;
    ResetColorMatrices(constants);
    // The constants are shared with ApplyTintedDefaultMaterial, which sets this to true, so it has
    // to be put back here.
    constants.m_bWritesColorRegisters = false;
    constants.m_vAmbientOcclusionSettings = owner.GetAmbientOcclusionSettings();
    constants.m_vGroundEffect = owner.GetGroundEffect();
    const bool bBind = CanBindUnits();

    const int nIndex = FindMaterialIndex(nId);
    const SMaterial* pMaterial = nullptr;
    if (nIndex < 0)
    {
        RefreshMaterialTextures(m_DefaultMaterial);
        pMaterial = &m_DefaultMaterial;
        if (bBind)
        {
            glDisable(GL_CULL_FACE);
            const std::uint32_t anUnits[c_nCombinedTextures] = {m_nWhiteTexture, m_nFlatNormalTexture,
                                                                m_nWhiteTexture, m_nWhiteTexture,
                                                                m_nWhiteTexture, m_nWhiteHalfAlphaTexture};
            for (int i = 0; i < c_nCombinedTextures; ++i)
                BindTexture2D(anUnits[i], i);
            glActiveTexture(GL_TEXTURE0);
        }
    }
    else
    {
        SMaterial& material = m_vMaterials[size_t(nIndex)];
        RefreshMaterialTextures(material);
        pMaterial = &material;
        // Tested after the refresh above, so a file that has just failed or just recovered counts
        // in this draw already. One failed slot is enough to replace the whole material.
        const bool bFailed = std::any_of(material.Maps.begin(), material.Maps.end(),
                                         [](const STextureSlot& slot) { return slot.m_bLoadFailed; });
        if (bFailed)
        {
            RefreshMaterialTextures(m_ErrorMaterial);
            pMaterial = &m_ErrorMaterial;
        }
        if (bBind)
        {
            // Uses pMaterial, so the error material's own setting decides when it stands in. The
            // owner's forced culling overrides a two-sided material.
            if (!pMaterial->TwoSided || owner.IsForceCulling())
            {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
            }
            else
            {
                glDisable(GL_CULL_FACE);
            }
            // A texture that was never built (its image failed with nothing before it) shows
            // the neutral colour of its unit rather than whatever the unit held.
            const std::uint32_t anFallback[c_nCombinedTextures] = {m_nWhiteTexture, m_nFlatNormalTexture,
                                                                   m_nWhiteTexture, m_nWhiteTexture,
                                                                   m_nWhiteTexture, m_nWhiteHalfAlphaTexture};
            for (int i = 0; i < c_nCombinedTextures; ++i)
            {
                const std::uint32_t nName = pMaterial->m_aCombinedTextures[size_t(i)];
                BindTexture2D(nName != 0 ? nName : anFallback[i], i);
            }
            glActiveTexture(GL_TEXTURE0);
        }
        // Read after the possible switch to the error material, so the size belongs to the
        // material whose textures were bound.
        constants.m_vColorTextureSize = pMaterial->m_aCombinedTextureSizes[0];
    }
    FillMaterialConstants(*pMaterial, owner, constants);
    return afOut;
}

// Draws the default material in violet, at a quarter of full opacity when bFaded is set. It shares
// m_MaterialConstants with ApplyMaterial, so the later of the two calls decides what the shaders
// read.
float* CAssets::ApplyTintedDefaultMaterial(float afOut[4], bool bFaded)
{
    std::fill(afOut, afOut + 4, 1.0f);
    const CAssetsOwner& owner = OwnerOrDefault(m_pTreeModel);
    SMaterialShaderConstants& constants = m_MaterialConstants;
    ResetColorMatrices(constants);
    constants.m_vAmbientOcclusionSettings = owner.GetAmbientOcclusionSettings();
    constants.m_vGroundEffect = owner.GetGroundEffect();

    RefreshMaterialTextures(m_DefaultMaterial);
    if (CanBindUnits())
    {
        glDisable(GL_CULL_FACE);
        const std::uint32_t anUnits[c_nCombinedTextures] = {m_nWhiteTexture, m_nFlatNormalTexture, m_nWhiteTexture,
                                                            m_nWhiteTexture, m_nWhiteTexture,
                                                            m_nWhiteHalfAlphaTexture};
        for (int i = 0; i < c_nCombinedTextures; ++i)
            BindTexture2D(anUnits[i], i);
        glActiveTexture(GL_TEXTURE0);
    }
    FillMaterialConstants(m_DefaultMaterial, owner, constants);
    // The overrides from here on must follow FillMaterialConstants, which writes the two-sided,
    // variation, tint, opacity and occlusion values from the material.
    constants.m_fTwoSided = 1.0f;
    constants.m_fVariationAmount = 0.0f;
    const float afViolet[3] = {0.5f, 0.0f, 1.0f};
    SrgbToLinear(constants.m_vColorTint.data(), afViolet);
    const float fAlpha = bFaded ? 0.25f : 1.0f;
    constants.m_fOpacity = fAlpha;
    constants.m_fAmbientOcclusion = 1.0f;
    constants.m_bWritesColorRegisters = true;
    constants.m_fViewOption = 0.0f;
    constants.m_vCurrentColor = {1.0f, 0.0f, 1.0f, fAlpha};
    return afOut;
}

// Needs a current context and does nothing without one. The solid textures are made only once,
// while the auxiliary texture is loaded again on each call.
void CAssets::CreateGLResources()
{
    if (!ZelTexture::CanUseOpenGL())
        return;
    // Made once: a second call would leak the first set.
    if (m_nWhiteTexture == 0)
    {
        m_nWhiteTexture = CreateSolidColorTexture(kWhite);
        m_nFlatNormalTexture = CreateSolidColorTexture(kFlatNormal);
        m_nWhiteTransparentTexture = CreateSolidColorTexture(kWhiteTransparent);
        m_nTransparentTexture = CreateSolidColorTexture(kTransparent);
        m_nBlackTexture = CreateSolidColorTexture(kBlack);
        m_nGreyTexture = CreateSolidColorTexture(kGrey);
        m_nWhiteHalfAlphaTexture = CreateSolidColorTexture(kWhiteHalfAlpha);
    }
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strFolder = pApp != nullptr ? pApp->GetAppDirectory() : QString();
    const std::string strGrid = (strFolder + "/../app_data/lightmap_grid.tga").toStdString();
    // Cleared first, so a failed load leaves 0 and not the name from an earlier call.
    m_nAuxTextureName = 0;
    if (m_AuxTexture.Load(strGrid, true))
    {
        // The name is found by binding the texture and asking OpenGL what is bound. The texture
        // stays bound to the active unit afterwards.
        m_AuxTexture.Bind();
        GLint nBound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &nBound);
        m_nAuxTextureName = std::uint32_t(nBound);
    }
}

// ReleaseGLResources deletes what this list names. A further solid texture must be added here, to
// the array size, and to the assignments that zero the names on release.
std::array<std::uint32_t, 7> CAssets::GetSolidTextures() const
{
    return {m_nWhiteTexture,       m_nFlatNormalTexture, m_nWhiteTransparentTexture, m_nTransparentTexture,
            m_nBlackTexture,       m_nGreyTexture,       m_nWhiteHalfAlphaTexture};
}

// Zero names are skipped. The array is const, so the caller has to clear its own copies, or it
// would go on using deleted names. With bFinish the call waits until OpenGL has completed its
// work.
void CAssets::DeleteGLTextures(const std::uint32_t* pNames, int nCount, bool bFinish)
{
    // The names belong to a context; without one there is nothing to delete them in.
    if (pNames == nullptr || !ZelTexture::CanUseOpenGL())
        return;
    for (int i = 0; i < nCount; ++i)
    {
        if (pNames[i] != 0)
        {
            const GLuint nName = pNames[i];
            glDeleteTextures(1, &nName);
        }
    }
    if (bFinish)
        glFinish();
}

void CAssets::ReleaseGLResources()
{
    DeleteCombinedTextures(m_ErrorMaterial, false);
    DeleteCombinedTextures(m_DefaultMaterial, false);
    std::array<std::uint32_t, 7> anSolid = GetSolidTextures();
    // The context is made current only if there is a solid texture to delete, so a library that
    // never created any does not disturb it.
    if (std::any_of(anSolid.begin(), anSolid.end(), [](std::uint32_t nName) { return nName != 0; }))
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->MakeOpenGLCurrent();
        DeleteGLTextures(anSolid.data(), int(anSolid.size()), false);
    }
    // Zeroing the names stops a second release from deleting them again. It also lets
    // CreateGLResources build a new set, since that tests m_nWhiteTexture for 0.
    m_nWhiteTexture = m_nFlatNormalTexture = m_nWhiteTransparentTexture = m_nTransparentTexture = 0;
    m_nBlackTexture = m_nGreyTexture = m_nWhiteHalfAlphaTexture = 0;
    m_AuxTexture.Release();
    m_nAuxTextureName = 0;
}
