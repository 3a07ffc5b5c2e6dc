// Build step: writes the installed models and templates (internal templates, new-tree models,
// generator templates with their descriptions and icons, sample models), the viewport's bitmap
// font, the generation editor's images and the standard blend masks into the data root given on
// the command line, made by the program's own code so that the current version always reads them.

#include "app/CHeadlessApp.h"
#include "app/tools/InstalledDataBlendMasks.h"
#include "app/tools/InstalledDataEditorImages.h"
#include "app/tools/InstalledDataFileDialogIcons.h"
#include "app/tools/InstalledDataFont.h"
#include "app/tools/InstalledDataPaneIcons.h"
#include "app/tools/InstalledDataPicture.h"
#include "app/tools/InstalledDataPreviewShape.h"
#include "app/tools/InstalledDataRecipes.h"
#include "app/tools/InstalledDataSceneModels.h"
#include "app/tools/InstalledDataSprites.h"
#include "app/tools/InstalledDataTextures.h"
#include "framework/SGenerationMessageInfo.h"
#include "gui/render/CWindWizardDialog.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "nodes/structural/CStartNode.h"
#include "scene/helpers/CCollisionObject.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace
{

bool WriteText(const QString& strPath, const QString& strText)
{
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(strText.toUtf8()) >= 0;
}

// The timeline's transport buttons, drawn like the rest of the icon set: black strokes on a
// 256-unit square, which the icon engine tints.
bool WriteTransportIcons(const QString& strFolder)
{
    const QString strOpen = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 256 256\">");
    const QString strStroke = QStringLiteral(" stroke=\"#000\" stroke-width=\"16\" stroke-linecap=\"round\" "
                                             "stroke-linejoin=\"round\"");
    const QString strFilled = strStroke + QStringLiteral(" fill=\"#000\"/>");
    const QString strHollow = strStroke + QStringLiteral(" fill=\"none\"/>");
    const std::pair<const char*, QString> kaIcons[] = {
        {"stop", QStringLiteral("<rect x=\"56\" y=\"56\" width=\"144\" height=\"144\" rx=\"8\"") + strFilled},
        {"play", QStringLiteral("<path d=\"M72 40 L208 128 L72 216 Z\"") + strFilled},
        {"repeat", QStringLiteral("<path d=\"M32 128 A64 64 0 0 1 96 64 H208 M176 32 L208 64 L176 96\"") + strHollow +
                       QStringLiteral("<path d=\"M224 128 A64 64 0 0 1 160 192 H48 M80 160 L48 192 L80 224\"") +
                       strHollow},
        {"skip-back", QStringLiteral("<path d=\"M200 48 L80 128 L200 208 Z\"") + strFilled +
                          QStringLiteral("<path d=\"M56 48 V208\"") + strHollow},
        {"rewind", QStringLiteral("<path d=\"M128 64 L32 128 L128 192 Z\"") + strFilled +
                       QStringLiteral("<path d=\"M224 64 L128 128 L224 192 Z\"") + strFilled},
        {"fast-forward", QStringLiteral("<path d=\"M32 64 L128 128 L32 192 Z\"") + strFilled +
                             QStringLiteral("<path d=\"M128 64 L224 128 L128 192 Z\"") + strFilled},
        {"skip-forward", QStringLiteral("<path d=\"M56 48 L176 128 L56 208 Z\"") + strFilled +
                             QStringLiteral("<path d=\"M200 48 V208\"") + strHollow},
    };
    bool bAll = QDir().mkpath(strFolder);
    for (const auto& [szName, strShapes] : kaIcons)
        bAll = WriteText(strFolder + "/" + QLatin1String(szName) + ".svg", strOpen + strShapes + "</svg>") && bAll;
    return bAll;
}

// The wind wizard's model pictures, painted from the installed models that look most like each
// choice, in the order of the wizard's list; null where no model is painted. The fern is the
// sample's: no new-tree model has fronds straight from the ground, and a palm's would pass for the
// palm tree's picture.
const char* WindWizardPictureSource(int nModel)
{
    static const char* const s_aszSources[] = {
        "tree_templates/Games/Broadleaf.avp", "tree_templates/Games/Conifer.avp", "tree_templates/VFX/Broadleaf.avp",
        "tree_templates/Games/Palm.avp",      "tree_templates/Games/Shrub.avp",   "tree_templates/Games/Grass.avp",
        "samples/VFX/Fern.avp",
    };
    return nModel >= 0 && nModel < int(std::size(s_aszSources)) ? s_aszSources[nModel] : nullptr;
}

QString Stem(const QString& strPath)
{
    return strPath.left(strPath.lastIndexOf('.'));
}

// One file into a fresh document: templates hold the recipe's generators, models the whole tree
// computed once so that their statistics and pictures show it.
bool WriteInstalledFile(CHeadlessApp& app, const QString& strRoot, const SInstalledFile& file)
{
    const QString strPath = strRoot + "/" + file.m_strPath;
    if (!QDir().mkpath(QFileInfo(strPath).absolutePath()))
    {
        std::fprintf(stderr, "Cannot make the folder of %s.\n", qPrintable(strPath));
        return false;
    }
    CTreeDocument document;
    app.SetDocument(&document);
    CTreeModel& model = document.GetModel();
    if (CGenerator* pTree = model.GetTreeGenerator())
        SetRecipeSeeds(*pTree, 10);
    const QString strFolder = QFileInfo(strPath).absolutePath();
    const std::vector<CGenerator*> apGenerators =
        BuildRecipe(model, file.m_plant, 100, file.m_bTextured ? strFolder : QString());
    bool bWritten = !apGenerators.empty();
    const bool bTemplate = strPath.endsWith(QLatin1String(".avt"));
    const bool bOffered = !file.m_strDescription.isEmpty();
    if (bWritten && !bTemplate)
    {
        bWritten = ApplyWindSettings(model, file.m_aWindSettings);
        if (auto* pStart = dynamic_cast<CStartNode*>(model.GetStartNode()))
        {
            pStart->GetTreeInformation()[QStringLiteral("Names")] = file.m_strNames;
            pStart->GetTreeInformation()[QStringLiteral("Description")] = file.m_strDescription;
            pStart->GetTreeInformation()[QStringLiteral("Author")] = QStringLiteral("Arborvane");
        }
    }
    for (const std::array<float, 7>& afCapsule : file.m_aCollisionCapsules)
    {
        if (CCollisionObject* pCollision = model.CreateCollisionObject())
        {
            pCollision->SetShape({afCapsule[0], afCapsule[1], afCapsule[2]}, afCapsule[6], true,
                                 {afCapsule[3], afCapsule[4], afCapsule[5]});
            pCollision->SetName(model.MakeCollisionObjectName(QStringLiteral("Trunk capsule")));
            // The game's proxy, exported but not in the way of the tree in the default view.
            pCollision->SetHidden(true);
        }
    }
    if (bWritten && (bOffered || !bTemplate))
        bWritten = model.ComputeHeadless(0);
    if (bWritten && !bTemplate && file.m_fnAfterCompute)
        bWritten = file.m_fnAfterCompute(model) && model.ComputeHeadless(0);
    // Pictures show each generator with its first material's texture, or in its colour.
    std::map<const CGenerator*, SPictureLook> mapLooks;
    for (std::size_t i = 0; i < apGenerators.size(); ++i)
    {
        const std::vector<SRecipeMaterial>& aMaterials = file.m_plant.m_aGenerators[i].m_aMaterials;
        if (aMaterials.empty())
            continue;
        const SRecipeMaterial& material = aMaterials.front();
        SPictureLook& look = mapLooks[apGenerators[i]];
        look.m_color = QColor::fromRgbF(material.m_afColor[0], material.m_afColor[1], material.m_afColor[2]);
        if (file.m_bTextured && material.m_szTexture != nullptr)
            look.m_pTexture = &MaterialTextures(QString::fromLatin1(material.m_szTexture)).m_color;
    }
    if (bWritten && bTemplate)
    {
        for (CGenerator* pGenerator : apGenerators)
            pGenerator->SetSelected(true);
        bWritten = document.SaveAsTemplate(strPath);
        // The picker shows the description as a tool tip and the icon on the button.
        if (bWritten && bOffered)
            bWritten = WriteText(Stem(strPath) + ".txt", file.m_strDescription) &&
                       PaintModelPicture(model, 128, Qt::transparent, mapLooks).save(Stem(strPath) + ".png", "PNG");
    }
    else if (bWritten)
    {
        bWritten = document.SaveModel(strPath, nullptr);
        // The library views show a model by its side image.
        const QFileInfo info(strPath);
        const QString strThumb = info.absolutePath() + "/Thumb_" + info.completeBaseName() + ".jpg";
        if (bWritten)
            bWritten = PaintModelPicture(model, 256, QColor(236, 240, 236), mapLooks).save(strThumb, "JPG", 90);
        const std::vector<QString>& astrPictures = CWindWizardDialog::ModelPictureNames();
        for (int i = 0; bWritten && i < int(astrPictures.size()); ++i)
        {
            if (WindWizardPictureSource(i) == nullptr || file.m_strPath != QLatin1String(WindWizardPictureSource(i)))
                continue;
            const QString strFolder = strRoot + QStringLiteral("/app_data/Wind Wizard/");
            bWritten = QDir().mkpath(strFolder) &&
                       PaintModelPicture(model, 64, Qt::transparent, mapLooks).save(strFolder + astrPictures[std::size_t(i)], "PNG");
        }
    }
    const std::uint64_t uTriangles = CountModelTriangles(model);
    std::printf("%s: %llu triangles\n", qPrintable(file.m_strPath), static_cast<unsigned long long>(uTriangles));
    // Per generator, to check a recipe's proportions without opening the file.
    for (CGenerator* pGenerator : apGenerators)
    {
        std::printf("  %s: %zu nodes, %llu triangles\n", qPrintable(pGenerator->GetName()),
                    pGenerator->GetNodes().size(),
                    static_cast<unsigned long long>(CountGeneratorTriangles(*pGenerator)));
        // A message here is a badge on the generator when the file opens.
        if (const SGenerationMessageQueue* pQueue = pGenerator->GetMessageQueue())
        {
            for (const SGenerationMessageEntry& entry : pQueue->m_merged.m_aEntries)
            {
                const SGenerationMessageInfo* pInfo = GetGenerationMessage(entry.m_nMessage);
                std::printf("    message %d: %s\n", entry.m_nMessage, pInfo != nullptr ? pInfo->m_szTitle : "?");
            }
        }
    }
    app.SetDocument(nullptr);
    if (!bWritten)
        std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strPath));
    return bWritten;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <data root>\n", argc > 0 ? argv[0] : "av_make_installed_data");
        return 2;
    }
    // Pictures are painted into images: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qtApp(argc, argv);
    CHeadlessApp app;
    const QString strRoot = QString::fromLocal8Bit(argv[1]);
    bool bAll = WriteFontFile(strRoot);
    bAll = WriteTransportIcons(strRoot + QStringLiteral("/app_data/svg")) && bAll;
    bAll = WriteScaleSprites(strRoot + QStringLiteral("/app_data")) && bAll;
    bAll = WriteLightmapGrid(strRoot + QStringLiteral("/app_data")) && bAll;
    bAll = WriteControlPointIcons(strRoot + QStringLiteral("/app_data")) && bAll;
    bAll = WriteOverlayImages(strRoot + QStringLiteral("/app_data")) && bAll;
    bAll = WriteSceneObjectModels(strRoot + QStringLiteral("/app_data")) && bAll;
    bAll = WriteDecalGrid(strRoot + QStringLiteral("/app_data")) && bAll;
    bAll = WriteGenerationEditorImages(strRoot + QStringLiteral("/app_data")) && bAll;
    bAll = WriteSketchTextures(strRoot + QStringLiteral("/app_data")) && bAll;
    bAll = WriteFileDialogIcons(strRoot + QStringLiteral("/app_data")) && bAll;
    bAll = WritePaneIcons(strRoot + QStringLiteral("/app_data")) && bAll;
    bAll = WriteMaterialPreviewShape(strRoot + QStringLiteral("/app_data")) && bAll;
    bAll = WriteBlendMasks(strRoot + QStringLiteral("/blend_masks/standard")) && bAll;
    for (const auto& aFiles : {InternalTemplateFiles(), TreeTemplateFiles(), GeneratorTemplateFiles(), SampleFiles()})
    {
        for (const SInstalledFile& file : aFiles)
            bAll = WriteInstalledFile(app, strRoot, file) && bAll;
    }
    return bAll ? 0 : 1;
}
