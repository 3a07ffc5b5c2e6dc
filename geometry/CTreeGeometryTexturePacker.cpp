#include "geometry/CTreeGeometry.h"

#include "framework/ZelSysApp.h"
#include "geometry/textures/ITexturePackRenderer.h"
#include "geometry/textures/SFloatImage.h"
#include "geometry/textures/SHeldBake.h"
#include "geometry/textures/SPackedTexture.h"
#include "geometry/textures/TextureFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <FreeImage.h>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <future>

namespace
{
struct SPackerOutputDefinition
{
    bool m_bDefined = false;
    bool m_bSkip = true;
    std::string m_strSuffix;
    int m_nUsage = TextureUsagePlain;
    // 0 Auto, 1 Color, 2 Texture, 3 FullTexture.
    int m_nType = 0;
};

bool PackerTextIsTrue(const char* pText)
{
    return QString::fromUtf8(pText).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

bool LoadPackerDefinition(const QString& strPath, pugi::xml_document& document)
{
    if (strPath.isEmpty())
        return false;
    const pugi::xml_parse_result result = document.load_file(strPath.toUtf8().constData());
    return result && std::strcmp(document.document_element().name(), "ArborvaneTexturePacker") == 0;
}

int PackerOutputType(const char* pText)
{
    const QString strType = QString::fromUtf8(pText);
    if (strType.compare(QStringLiteral("Color"), Qt::CaseInsensitive) == 0)
        return 1;
    if (strType.compare(QStringLiteral("Texture"), Qt::CaseInsensitive) == 0)
        return 2;
    if (strType.compare(QStringLiteral("FullTexture"), Qt::CaseInsensitive) == 0)
        return 3;
    return 0;
}

bool IsUniformImage(const SFloatImage& image)
{
    const std::size_t uChannels = std::size_t(std::max(image.m_nChannels, 1));
    const std::size_t uSize = std::size_t(image.m_nWidth) * std::size_t(image.m_nHeight) * uChannels;
    if (image.m_nWidth <= 0 || image.m_nHeight <= 0 || image.m_aData.size() < uSize)
        return false;
    const float* pFirst = image.m_aData.data();
    bool bUniform = true;
#pragma omp parallel for schedule(static) reduction(&& : bUniform) if (uSize >= 262144)
    for (std::int64_t n = std::int64_t(uChannels); n < std::int64_t(uSize); n += std::int64_t(uChannels))
        bUniform = bUniform && std::memcmp(pFirst, pFirst + n, uChannels * sizeof(float)) == 0;
    return bUniform;
}

// The bitmap written for an output: float for EXR, fewer channels where they carry nothing.
FIBITMAP* MakePackedOutputBitmap(FIBITMAP* pRendered, bool bExr, bool bDropAlpha, bool bRedOnly)
{
    const int w = int(FreeImage_GetWidth(pRendered));
    const int h = int(FreeImage_GetHeight(pRendered));
    if (!bExr && !bDropAlpha)
        return FreeImage_Clone(pRendered);
    const bool bSingle = bDropAlpha && bRedOnly;
    FIBITMAP* pOut = bExr ? FreeImage_AllocateT(bSingle ? FIT_FLOAT : bDropAlpha ? FIT_RGBF : FIT_RGBAF, w, h)
                          : FreeImage_Allocate(w, h, bSingle ? 8 : 24);
    if (pOut == nullptr)
        return nullptr;
    if (!bExr && bSingle)
    {
        RGBQUAD* pPalette = FreeImage_GetPalette(pOut);
        for (int i = 0; i < 256 && pPalette != nullptr; ++i)
            pPalette[i].rgbRed = pPalette[i].rgbGreen = pPalette[i].rgbBlue = BYTE(i);
    }
    const int nChannels = bSingle ? 1 : bDropAlpha ? 3 : 4;
    for (int y = 0; y < h; ++y)
    {
        const BYTE* pIn = FreeImage_GetScanLine(pRendered, y);
        BYTE* pLine = FreeImage_GetScanLine(pOut, y);
        for (int x = 0; x < w; ++x)
        {
            const BYTE* p = pIn + 4 * x;
            if (bExr)
            {
                float* pf = reinterpret_cast<float*>(pLine) + std::size_t(x) * nChannels;
                if (bSingle)
                    pf[0] = float(p[FI_RGBA_RED]) / 255.0f;
                else
                {
                    pf[0] = float(p[FI_RGBA_RED]) / 255.0f;
                    pf[1] = float(p[FI_RGBA_GREEN]) / 255.0f;
                    pf[2] = float(p[FI_RGBA_BLUE]) / 255.0f;
                    if (nChannels == 4)
                        pf[3] = float(p[FI_RGBA_ALPHA]) / 255.0f;
                }
            }
            else if (bSingle)
                pLine[x] = p[FI_RGBA_RED];
            else
            {
                pLine[3 * x + FI_RGBA_RED] = p[FI_RGBA_RED];
                pLine[3 * x + FI_RGBA_GREEN] = p[FI_RGBA_GREEN];
                pLine[3 * x + FI_RGBA_BLUE] = p[FI_RGBA_BLUE];
            }
        }
    }
    return pOut;
}
} // namespace

void CTreeGeometry::ReleaseHeldBakesReadBy(const CAssets::SMaterial& material)
{
    const auto readByOther = [&](const std::string& strPath) {
        for (const auto& [nId, other] : m_mapMaterials)
            if (nId != material.ID)
                for (const CAssets::STextureSlot& slot : other.Maps)
                    if (slot.TexFilename == strPath)
                        return true;
        return false;
    };
    for (const CAssets::STextureSlot& slot : material.Maps)
        if (m_mapHeldBakes.count(slot.TexFilename) != 0 && !readByOther(slot.TexFilename))
            m_mapHeldBakes.erase(slot.TexFilename);
}

bool CTreeGeometry::PackTextures(const CAssets::SMaterial& material, const std::string& strExportPath,
                                 std::vector<SPackedTexture>& aOutputs, bool bForceTextures,
                                 std::vector<std::string>* pSuffixes)
{
    aOutputs.clear();
    ZelSysApp* pApp = ZelSysApp::Get();
    std::string strPacker = m_sOptions.m_strTexturePacking;
    // No packer named: the first installed one, as the export dialog offers it first.
    if (strPacker.empty() && pApp != nullptr && !pApp->GetTexturePackingFolder().isEmpty())
    {
        const QStringList astrInstalled = QDir(pApp->GetTexturePackingFolder())
                                              .entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
        if (!astrInstalled.isEmpty())
            strPacker = QFileInfo(astrInstalled.front()).completeBaseName().toStdString();
    }
    // A packer is a name, never a path.
    if (strPacker.empty() || strPacker.find_first_of("/\\") != std::string::npos)
        return false;
    const QString strFile = QString::fromStdString(strPacker) + QStringLiteral(".xml");
    pugi::xml_document document;
    if (pApp == nullptr
        || (!LoadPackerDefinition(pApp->GetTexturePackingFolder().isEmpty() ? QString()
                                      : pApp->GetTexturePackingFolder() + QLatin1Char('/') + strFile, document)
            && !LoadPackerDefinition(pApp->GetAppDataFolder().isEmpty() ? QString()
                                         : pApp->GetAppDataFolder() + QStringLiteral("/texture_packing/") + strFile,
                                     document)))
        return false;
    const pugi::xml_node root = document.document_element();
    bForceTextures = bForceTextures || PackerTextIsTrue(root.attribute("ForceTextures").value());

    std::array<SPackerOutputDefinition, 16> aDefinitions;
    int nOutputs = 0;
    if (pSuffixes != nullptr)
        pSuffixes->assign(16, std::string());
    for (int n = 0; n < 16; ++n)
    {
        const pugi::xml_node element = root.child(("Texture" + std::to_string(n)).c_str());
        if (!element)
            continue;
        SPackerOutputDefinition& definition = aDefinitions[n];
        definition.m_bDefined = true;
        definition.m_bSkip = PackerTextIsTrue(element.attribute("Skip").value());
        definition.m_strSuffix = element.attribute("Suffix").value();
        const std::string strFlag = element.attribute("MipGenerationFlag").value();
        definition.m_nUsage = strFlag == "AlphaIsOpacity" ? TextureUsageAlphaIsOpacity
                              : strFlag == "RgbIsNormal" ? TextureUsageRgbIsNormal
                                                         : TextureUsagePlain;
        definition.m_nType = PackerOutputType(element.attribute("Type").value());
        if (pSuffixes != nullptr)
            (*pSuffixes)[n] = definition.m_strSuffix;
        nOutputs = n + 1;
    }
    if (m_pTexturePackRenderer == nullptr)
    {
        ZelSysApp::PrintMessage(pApp, "<error>Textures cannot be packed without a graphics context.\n");
        return false;
    }

    if (!m_pTexturePackRenderer->BeginPacking(root.attribute("Shader").value()))
        return false;
    static const int s_anPackerPairs[6][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {10, 8}, {11, 9}};
    int W = 1;
    int H = 1;
    // What the outputs' opaque test reads of the opacity: the upload lets the inputs go.
    bool bOpacity = false;
    int nOpacityWidth = 0;
    int nOpacityHeight = 0;
    std::vector<float> afOpacity;
    m_bPackingInSrgb = true;
    // The pairs are read and adjusted side by side while the card takes them in order: most come
    // out flat, and each costs a whole file read however little it keeps. Only the upload needs the context.
    struct SPackerInput
    {
        SFloatImage m_image;
        int m_nCanvasWidth = 0;
        int m_nCanvasHeight = 0;
    };
    const auto loadPair = [&](int i) {
        SPackerInput loaded;
        SFloatImage& input = loaded.m_image;
        LoadAdjustedChannelPair(material, s_anPackerPairs[i][0], s_anPackerPairs[i][1], true, input, true);
        loaded.m_nCanvasWidth = input.m_nWidth;
        loaded.m_nCanvasHeight = input.m_nHeight;
        // A flat pair came as its one pixel: it samples alike from one texel.
        if (input.m_aData.size() == std::size_t(input.m_nChannels))
            input.m_nWidth = input.m_nHeight = 1;
        if (i == 0)
        {
            bOpacity = input.m_nChannels == 4 && input.m_nWidth > 0 && input.m_nHeight > 0 &&
                       input.m_aData.size() >= std::size_t(input.m_nWidth) * std::size_t(input.m_nHeight) * 4;
            nOpacityWidth = input.m_nWidth;
            nOpacityHeight = input.m_nHeight;
            afOpacity.resize(bOpacity ? std::size_t(nOpacityWidth) * std::size_t(nOpacityHeight) : 0);
            const std::int64_t nOpacity = std::int64_t(afOpacity.size());
#pragma omp parallel for schedule(static) if (nOpacity >= 262144)
            for (std::int64_t n = 0; n < nOpacity; ++n)
                afOpacity[std::size_t(n)] = input.m_aData[std::size_t(n) * 4 + 3];
        }
        // A flat input samples alike from one texel: the card need not hold the canvas size of it.
        if (IsUniformImage(input))
        {
            input.m_nWidth = input.m_nHeight = 1;
            input.m_aData.resize(std::size_t(input.m_nChannels));
        }
        return loaded;
    };
    // A pair read from bakes held whole comes out at their canvas, and the card's storage for it
    // costs about as long as reading it: such pairs are read one after another, each while the
    // card makes the storage for it, which beside all of them read at once would be too much held.
    std::array<std::array<int, 2>, 6> aanHeldCanvases = {};
    std::vector<int> anHeldPairs;
    for (int i = 0; i < 6; ++i)
    {
        for (const int nSlot : s_anPackerPairs[i])
        {
            const CAssets::STextureSlot& slot = material.Maps[std::size_t(nSlot)];
            const SHeldBake held = slot.TexEnabled && slot.Generate->Type == 0 ? FindHeldBake(slot.TexFilename)
                                                                               : SHeldBake();
            if (held.m_pBitmap != nullptr && int(FreeImage_GetWidth(held.m_pBitmap.get())) == held.m_nWidth &&
                int(FreeImage_GetHeight(held.m_pBitmap.get())) == held.m_nHeight)
                aanHeldCanvases[std::size_t(i)] = {std::max(aanHeldCanvases[std::size_t(i)][0], held.m_nWidth),
                                                   std::max(aanHeldCanvases[std::size_t(i)][1], held.m_nHeight)};
        }
        if (aanHeldCanvases[std::size_t(i)][0] > 0)
            anHeldPairs.push_back(i);
    }
    std::array<std::promise<SPackerInput>, 6> aHeldLoads;
    std::array<std::future<SPackerInput>, 6> aLoads;
    for (int i = 0; i < int(aLoads.size()); ++i)
        aLoads[std::size_t(i)] = aanHeldCanvases[std::size_t(i)][0] > 0
                                     ? aHeldLoads[std::size_t(i)].get_future()
                                     : std::async(std::launch::async, loadPair, i);
    const std::future<void> heldLoads = std::async(std::launch::async, [&]() {
        for (const int i : anHeldPairs)
        {
            try
            {
                aHeldLoads[std::size_t(i)].set_value(loadPair(i));
            }
            catch (...)
            {
                aHeldLoads[std::size_t(i)].set_exception(std::current_exception());
            }
        }
    });
    // Each output's bitmap is made on a thread of its own ahead of its draw, the first at the held
    // bakes' canvas once the last held pair is read: on the drawing thread a new one is faulted in
    // page by page.
    const auto makeCanvas = [](int nWidth, int nHeight) { return FreeImage_Allocate(nWidth, nHeight, 32); };
    std::future<FIBITMAP*> nextCanvas;
    std::array<int, 2> anGuessedCanvas = {1, 1};
    for (const int i : anHeldPairs)
        anGuessedCanvas = {std::max(anGuessedCanvas[0], aanHeldCanvases[std::size_t(i)][0]),
                           std::max(anGuessedCanvas[1], aanHeldCanvases[std::size_t(i)][1])};
    std::size_t uReserved = 0;
    const auto reserveNextHeld = [&]() {
        if (uReserved >= anHeldPairs.size())
            return;
        const int i = anHeldPairs[uReserved++];
        m_pTexturePackRenderer->ReservePackingInput(i, aanHeldCanvases[std::size_t(i)][0],
                                                    aanHeldCanvases[std::size_t(i)][1]);
    };
    reserveNextHeld();
    // Each pair reaches the card as soon as it is read, so that its working copy goes.
    for (int i = 0; i < int(aLoads.size()); ++i)
    {
        SPackerInput loaded = aLoads[std::size_t(i)].get();
        if (!anHeldPairs.empty() && i == anHeldPairs.back())
            nextCanvas = std::async(std::launch::async, makeCanvas, anGuessedCanvas[0], anGuessedCanvas[1]);
        W = std::max(W, loaded.m_nCanvasWidth);
        H = std::max(H, loaded.m_nCanvasHeight);
        m_pTexturePackRenderer->SetPackingInput(i, loaded.m_image);
        if (aanHeldCanvases[std::size_t(i)][0] > 0)
            reserveNextHeld();
    }
    if (!nextCanvas.valid() || anGuessedCanvas != std::array<int, 2>{W, H})
    {
        if (nextCanvas.valid())
            if (FIBITMAP* pWrongSize = nextCanvas.get())
                FreeImage_Unload(pWrongSize);
        nextCanvas = std::async(std::launch::async, makeCanvas, W, H);
    }
    m_bPackingInSrgb = false;
    ReleaseHeldBakesReadBy(material);

    std::vector<FIBITMAP*> apRendered(16, nullptr);
    aOutputs.assign(std::size_t(nOutputs), SPackedTexture());
    std::vector<STextureExportRecord> aRecords(16);
    std::vector<char> abWritten(16, 0);
    const std::string strStem = material.Name.size() >= 4 ? material.Name.substr(0, material.Name.size() - 4) : material.Name;
    const std::string strExtension = m_sOptions.GetTextureExtension();
    const std::string strFolder = ExportFolderOf(strExportPath) + "/";
    const bool bExr = m_sOptions.m_strTextureFormat == "EXR";
    const bool bSkipWriting = m_sOptions.m_bTextureSkipWriting;
    // Where each canvas row and column reads the opacity, worked out once for every output.
    std::vector<std::size_t> auOpacityRow(bOpacity ? std::size_t(H) : 0);
    std::vector<std::size_t> auOpacityColumn(bOpacity ? std::size_t(W) : 0);
    for (int y = 0; y < int(auOpacityRow.size()); ++y)
    {
        const int nRow = std::min(int(std::int64_t(nOpacityHeight) * y / H), nOpacityHeight - 1);
        auOpacityRow[std::size_t(y)] = std::size_t(nRow) * std::size_t(nOpacityWidth);
    }
    for (int x = 0; x < int(auOpacityColumn.size()); ++x)
        auOpacityColumn[std::size_t(x)] = std::size_t(std::min(int(std::int64_t(nOpacityWidth) * x / W), nOpacityWidth - 1));
    auto opaqueAt = [&](int x, int y) {
        return !bOpacity || afOpacity[auOpacityRow[std::size_t(y)] + auOpacityColumn[std::size_t(x)]] >= 0.3333f;
    };

    // Each output is scanned and encoded whole on a thread of its own as soon as it is drawn: the
    // largest file takes longest, and the card draws the next outputs meanwhile.
    const auto packOutput = [&](int n) {
        FIBITMAP* pRendered = apRendered[n];
        if (pRendered == nullptr)
            return;
        const SPackerOutputDefinition& definition = aDefinitions[n];
        SPackedTexture& output = aOutputs[n];
        BYTE aReference[4] = {0, 0, 0, 0};
        // The first opaque pixel is the reference; the pixels after it are compared with it, row by
        // row side by side.
        int nReferenceRow = H;
        int nReferenceColumn = 0;
        for (int y = 0; y < H && nReferenceRow == H; ++y)
            for (int x = 0; x < W; ++x)
                if (opaqueAt(x, y))
                {
                    nReferenceRow = y;
                    nReferenceColumn = x;
                    break;
                }
        if (nReferenceRow < H)
            std::memcpy(aReference, FreeImage_GetScanLine(pRendered, nReferenceRow) + 4 * nReferenceColumn, 4);
        bool bAlphaVaries = false;
        bool bRedVaries = false;
        bool bColorVaries = false;
#pragma omp parallel for schedule(static) reduction(|| : bAlphaVaries, bRedVaries, bColorVaries) \
    if (std::int64_t(W) * H >= 262144)
        for (int y = nReferenceRow; y < H; ++y)
        {
            const BYTE* pLine = FreeImage_GetScanLine(pRendered, y);
            for (int x = y == nReferenceRow ? nReferenceColumn + 1 : 0; x < W; ++x)
            {
                const BYTE* p = pLine + 4 * x;
                bAlphaVaries = bAlphaVaries || p[FI_RGBA_ALPHA] != aReference[FI_RGBA_ALPHA];
                if (opaqueAt(x, y))
                {
                    bRedVaries = bRedVaries || p[FI_RGBA_RED] != aReference[FI_RGBA_RED];
                    bColorVaries = bColorVaries || p[FI_RGBA_GREEN] != aReference[FI_RGBA_GREEN]
                                   || p[FI_RGBA_BLUE] != aReference[FI_RGBA_BLUE];
                }
            }
        }
        if (definition.m_nType == 1)
            bAlphaVaries = bRedVaries = bColorVaries = false;
        else if (definition.m_nType == 3)
            bAlphaVaries = bRedVaries = bColorVaries = true;
        const bool bVaries = bAlphaVaries || bRedVaries || bColorVaries;
        const bool bSmall = !bVaries && (bForceTextures || definition.m_nType == 2);
        if (!bVaries && !bSmall)
        {
            const BYTE* r = aReference;
            if (r[0] != 0 || r[1] != 0 || r[2] != 0 || r[3] != 0)
            {
                output.m_bUsed = true;
                output.m_afColor = {r[FI_RGBA_RED] / 255.0f, r[FI_RGBA_GREEN] / 255.0f, r[FI_RGBA_BLUE] / 255.0f,
                                    r[FI_RGBA_ALPHA] / 255.0f};
            }
            return;
        }
        const bool bDropAlpha = !bAlphaVaries && aReference[FI_RGBA_ALPHA] == 0;
        const bool bRedOnly = !bColorVaries && aReference[FI_RGBA_GREEN] == 0 && aReference[FI_RGBA_BLUE] == 0;
        output.m_bUsed = true;
        // A suffix never takes the file out of the export folder.
        output.m_strFile = MakeSafeFileStem(strStem + definition.m_strSuffix) + strExtension;
        output.m_afColor = {1.0f, 1.0f, 1.0f, 1.0f};
        if (bSkipWriting)
            return;
        // A canvas written whole and as drawn is written from the canvas itself.
        const bool bAsDrawn = !bExr && !bDropAlpha && !bSmall;
        FIBITMAP* pOut = bAsDrawn ? pRendered : MakePackedOutputBitmap(pRendered, bExr, bDropAlpha, bRedOnly);
        if (pOut != nullptr && bSmall)
        {
            FIBITMAP* pScaled = FreeImage_Rescale(pOut, 4, 4, FILTER_BOX);
            FreeImage_Unload(pOut);
            pOut = pScaled;
        }
        aRecords[n].m_nMaterialId = material.ID;
        // An output whose file could not be written is not offered to the exporter.
        if (pOut == nullptr || !WriteTextureFile(pOut, strFolder + output.m_strFile, definition.m_nUsage, aRecords[n]))
        {
            output = SPackedTexture();
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Packed texture %d of material '%s' was not written.\n",
                                    n, material.Name.c_str());
        }
        else
        {
            abWritten[n] = 1;
        }
        if (pOut != nullptr && pOut != pRendered)
            FreeImage_Unload(pOut);
    };
    const bool bAtlas = material.ID == 12345 || material.ID == 23456;
    std::vector<std::future<void>> aPacking;
    bool bRendered = true;
    // Normal maps are drawn first: their noisy pixels take longest to compress, and the other
    // outputs are drawn meanwhile.
    std::vector<int> anDrawOrder;
    for (int nPass = 0; nPass < 2; ++nPass)
        for (int n = 0; n < nOutputs; ++n)
            if (aDefinitions[n].m_bDefined && !aDefinitions[n].m_bSkip &&
                (aDefinitions[n].m_nUsage == TextureUsageRgbIsNormal) == (nPass == 0))
                anDrawOrder.push_back(n);
    for (std::size_t k = 0; k < anDrawOrder.size() && bRendered; ++k)
    {
        const int n = anDrawOrder[k];
        STexturePackPassValues values;
        values.m_fOutputIndex = float(n);
        values.m_fTwoSided = (material.TwoSided || bAtlas) ? 1.0f : 0.0f;
        values.m_fAtlas = bAtlas ? 1.0f : 0.0f;
        values.m_fBillboard = material.Name.find("_Billboard_Mat") != std::string::npos ? 1.0f : 0.0f;
        FIBITMAP* pBitmap = nextCanvas.get();
        if (k + 1 < anDrawOrder.size())
            nextCanvas = std::async(std::launch::async, makeCanvas, W, H);
        // The canvas is read straight into the bitmap, whose rows lie end to end.
        bRendered = pBitmap != nullptr && FreeImage_GetPitch(pBitmap) == unsigned(W) * 4 &&
                    m_pTexturePackRenderer->RenderPackedOutput(values, W, H, FreeImage_GetBits(pBitmap));
        apRendered[n] = pBitmap;
        // A canvas goes as soon as its file is written.
        if (bRendered)
            aPacking.push_back(std::async(std::launch::async, [&packOutput, &apRendered, n]() {
                packOutput(n);
                FreeImage_Unload(apRendered[n]);
                apRendered[n] = nullptr;
            }));
    }
    // A canvas made for an output that was not drawn.
    if (nextCanvas.valid())
        if (FIBITMAP* pUnused = nextCanvas.get())
            FreeImage_Unload(pUnused);
    m_pTexturePackRenderer->EndPacking();
    for (std::future<void>& packing : aPacking)
        packing.get();
    if (!bRendered)
    {
        for (FIBITMAP* pBitmap : apRendered)
            if (pBitmap != nullptr)
                FreeImage_Unload(pBitmap);
        // The maps written before the failed one belong to no material now: they go too.
        for (int n = 0; n < nOutputs; ++n)
            if (abWritten[n])
                QFile::remove(QString::fromStdString(aRecords[n].m_strFile));
        aOutputs.clear();
        return false;
    }
    for (int n = 0; n < nOutputs; ++n)
        if (abWritten[n])
            m_aWrittenTextures.push_back(aRecords[n]);
    for (FIBITMAP* pBitmap : apRendered)
        if (pBitmap != nullptr)
            FreeImage_Unload(pBitmap);
    return true;
}
