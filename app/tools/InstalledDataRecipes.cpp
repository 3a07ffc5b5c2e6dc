#include "app/tools/InstalledDataRecipes.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace
{

using Settings = std::vector<SRecipeSetting>;

SRecipeGenerator Generator(const char* szType, int nParent, const char* szName, int nMode, Settings aSettings)
{
    SRecipeGenerator generator;
    generator.m_strTypeKey = QString::fromLatin1(szType);
    generator.m_nParent = nParent;
    generator.m_strName = QString::fromLatin1(szName);
    generator.m_nMode = nMode;
    generator.m_aSettings = std::move(aSettings);
    return generator;
}

// A branch level: how many, how long and thick, at which angle.
struct SBranchLevel
{
    float m_fNumber = 1.0f;
    float m_fLength = 10.0f;
    float m_fLengthOfParent = 0.0f;
    float m_fRadius = 0.0f;
    float m_fRadiusOfParent = 0.75f;
    float m_fStartAngle = 0.0f;
    float m_fGravity = 0.0f;
    float m_fNoise = 0.0f;
    float m_fFirst = 0.0f;
    float m_fLast = 1.0f;
    int m_nRadial = 6;
    int m_nLength = 8;
};

Settings BranchSettings(const SBranchLevel& level)
{
    return {
        {u"Generation:Absolute:Number", level.m_fNumber, 0.0f, {}},
        {u"Generation:First", level.m_fFirst, -1.0f, {}},
        {u"Generation:Last", level.m_fLast, -1.0f, {}},
        {u"Spine:Length:Absolute", level.m_fLength, level.m_fLength * 0.15f, {}},
        {u"Spine:Length:+ % of parent", level.m_fLengthOfParent, level.m_fLengthOfParent * 0.15f, {}},
        {u"Skin:Radius:Absolute", level.m_fRadius, level.m_fRadius * 0.1f, {}},
        {u"Skin:Radius:+ % of parent", level.m_fRadiusOfParent, 0.05f, {}},
        {u"Spine:Orientation:Start angle", level.m_fStartAngle, 0.05f, {}},
        {u"Spine:Shape:Gravity", level.m_fGravity, std::abs(level.m_fGravity) * 0.2f, {}},
        {u"Spine:Noise:Early:Amount", level.m_fNoise, 0.0f, {}},
        {u"Segments:Radial:Absolute", float(level.m_nRadial), -1.0f, {}},
        {u"Segments:Length:Absolute", float(level.m_nLength), -1.0f, {}},
    };
}

SRecipeGenerator WithMaterial(SRecipeGenerator generator, const char16_t* szKey, int nMaterial, const char* szName)
{
    generator.m_szMaterialKey = szKey;
    generator.m_nMaterial = nMaterial;
    generator.m_strMaterialName = QString::fromLatin1(szName);
    return generator;
}

SRecipeGenerator Branches(int nParent, const char* szName, const SBranchLevel& level)
{
    return WithMaterial(Generator("Branch", nParent, szName, MODE_ABSOLUTE, BranchSettings(level)),
                        u"Materials:Branch", 1, "Bark");
}

// Leaves as meshes: how many per parent, how big, where along the parent.
SRecipeGenerator LeafMeshes(int nParent, const char* szName, float fNumber, float fSize, float fFirst)
{
    return WithMaterial(Generator("Leaf Mesh", nParent, szName, MODE_ABSOLUTE,
                                  {
                                      {u"Generation:Absolute:Number", fNumber, 0.0f, {}},
                                      {u"Generation:First", fFirst, -1.0f, {}},
                                      {u"Leaves:Size", fSize, fSize * 0.2f, {}},
                                  }),
                        u"Leaves:Type", 2, "Leaf");
}

int Scaled(float fBase, float fDetail)
{
    return std::max(1, int(std::lround(fBase * fDetail)));
}

float Count(float fBase, float fDetail)
{
    return float(Scaled(fBase, fDetail));
}

// A broad-leaved tree: a trunk, spreading limbs, branches, twigs and leaves. fDetail scales the
// counts and segments together.
GeneratorRecipe BroadleafTree(float fDetail)
{
    GeneratorRecipe aRecipe;
    aRecipe.push_back(Branches(-1, "Trunk", {1, 9, 0, 0.45f, 0, 0, 0, 0.3f, 0, 1, Scaled(12, fDetail), Scaled(12, fDetail)}));
    aRecipe.push_back(Branches(0, "Limbs", {Count(9, fDetail), 0, 0.55f, 0, 0.6f, 0.3f, 0.2f, 0.4f, 0.35f, 1, Scaled(8, fDetail), Scaled(10, fDetail)}));
    aRecipe.push_back(Branches(1, "Branches", {Count(8, fDetail), 0, 0.45f, 0, 0.55f, 0.3f, 0.3f, 0.3f, 0.1f, 1, Scaled(5, fDetail), Scaled(6, fDetail)}));
    aRecipe.push_back(LeafMeshes(2, "Leaves", Count(14, fDetail), 0.45f, 0.2f));
    return aRecipe;
}

// A cone of level branches around a straight stem, needles as small leaves.
GeneratorRecipe Conifer(float fDetail)
{
    GeneratorRecipe aRecipe;
    aRecipe.push_back(Branches(-1, "Trunk", {1, 14, 0, 0.35f, 0, 0, 0, 0.05f, 0, 1, Scaled(10, fDetail), Scaled(14, fDetail)}));
    aRecipe.push_back(Branches(0, "Branches", {Count(40, fDetail), 0, 0.35f, 0, 0.45f, 0.45f, 0.15f, 0.1f, 0.12f, 1, Scaled(5, fDetail), Scaled(6, fDetail)}));
    aRecipe.push_back(LeafMeshes(1, "Needles", Count(24, fDetail), 0.25f, 0.1f));
    return aRecipe;
}

// A slender stem with a crown of long arching fronds, each a row of leaflets.
GeneratorRecipe Palm(float fDetail)
{
    GeneratorRecipe aRecipe;
    aRecipe.push_back(Branches(-1, "Stem", {1, 8, 0, 0.22f, 0, 0, 0, 0.4f, 0, 1, Scaled(10, fDetail), Scaled(12, fDetail)}));
    aRecipe.push_back(Branches(0, "Fronds", {Count(14, fDetail), 3.5f, 0, 0.03f, 0.1f, 0.3f, 0.6f, 0.05f, 0.92f, 1, Scaled(4, fDetail), Scaled(8, fDetail)}));
    aRecipe.push_back(LeafMeshes(1, "Leaflets", Count(30, fDetail), 0.5f, 0.05f));
    return aRecipe;
}

// Many thin stems from the ground, branching once, densely leaved.
GeneratorRecipe Shrub(float fDetail)
{
    GeneratorRecipe aRecipe;
    aRecipe.push_back(Branches(-1, "Stems", {Count(7, fDetail), 2.2f, 0, 0.06f, 0, 0.12f, 0.1f, 0.3f, 0, 1, Scaled(5, fDetail), Scaled(6, fDetail)}));
    aRecipe.push_back(Branches(0, "Twigs", {Count(7, fDetail), 0, 0.5f, 0, 0.6f, 0.3f, 0.1f, 0.2f, 0.15f, 1, Scaled(4, fDetail), Scaled(4, fDetail)}));
    aRecipe.push_back(LeafMeshes(1, "Leaves", Count(10, fDetail), 0.18f, 0.1f));
    return aRecipe;
}

// A clump of thin arching blades.
GeneratorRecipe Grass(float fDetail)
{
    GeneratorRecipe aRecipe;
    aRecipe.push_back(Branches(-1, "Blades", {Count(60, fDetail), 0.6f, 0, 0.008f, 0, 0.12f, 0.4f, 0.2f, 0, 1, 3, Scaled(6, fDetail)}));
    return aRecipe;
}

GeneratorRecipe WithoutLast(GeneratorRecipe aRecipe)
{
    aRecipe.pop_back();
    return aRecipe;
}

SInstalledFile File(QString strPath, GeneratorRecipe aGenerators, const char* szNames, const char* szDescription)
{
    SInstalledFile file;
    file.m_strPath = std::move(strPath);
    file.m_aGenerators = std::move(aGenerators);
    file.m_strNames = QString::fromUtf8(szNames);
    file.m_strDescription = QString::fromUtf8(szDescription);
    return file;
}

// A single generator graph for the program's own use, marked hand drawn where a stroke fills it.
SInstalledFile Internal(const char* szPath, GeneratorRecipe aGenerators)
{
    return File(QString::fromLatin1(szPath), std::move(aGenerators), "", "");
}

SRecipeGenerator HandDrawn(SRecipeGenerator generator)
{
    generator.m_bHandDrawn = true;
    return generator;
}

bool ApplySetting(CGenerator& generator, const SRecipeSetting& setting)
{
    ZelProperty* pProperty = generator.FindProperty(setting.m_szKey);
    if (pProperty == nullptr)
    {
        std::fprintf(stderr, "Generator '%s' has no property '%s'.\n", qPrintable(generator.GetName()),
                     qPrintable(QString::fromUtf16(setting.m_szKey)));
        return false;
    }
    if (pProperty->IsSplineProperty())
    {
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        pSpline->SetValue(setting.m_fValue);
        if (setting.m_fVariance >= 0.0f)
            pSpline->SetVariance(setting.m_fVariance);
        if (setting.m_afProfile.size() >= 4)
        {
            ZelBezierSpline curve;
            for (std::size_t i = 0; i + 1 < setting.m_afProfile.size(); i += 2)
                curve.AddControlPoint({setting.m_afProfile[i], setting.m_afProfile[i + 1]}, {1.0f, 0.0f}, 0.1f);
            pSpline->EnsureProfileCurve();
            pSpline->SetProfileCurve(curve);
        }
        return true;
    }
    switch (pProperty->GetType())
    {
    case PT_BOOLEAN:
        pProperty->SetBool(setting.m_fValue != 0.0f);
        return true;
    case PT_INTEGER:
        pProperty->SetInt(int(std::lround(setting.m_fValue)));
        return true;
    case PT_REAL:
        pProperty->SetReal(setting.m_fValue);
        return true;
    default:
        std::fprintf(stderr, "Property '%s' does not take a number.\n", qPrintable(QString::fromUtf16(setting.m_szKey)));
        return false;
    }
}

// One row of the generator's material list naming the material, added to the library first.
bool ApplyMaterial(CTreeModel& model, CGenerator& generator, const SRecipeGenerator& recipe)
{
    CAssets* pAssets = model.GetAssets();
    ZelProperty* pProperty = generator.FindProperty(recipe.m_szMaterialKey);
    if (pAssets == nullptr || pProperty == nullptr || !pProperty->IsMultiProperty())
    {
        std::fprintf(stderr, "Generator '%s' has no material list '%s'.\n", qPrintable(generator.GetName()),
                     qPrintable(QString::fromUtf16(recipe.m_szMaterialKey)));
        return false;
    }
    if (pAssets->FindMaterialIndex(recipe.m_nMaterial) < 0)
    {
        const unsigned uIndex = pAssets->AddMaterial(recipe.m_strMaterialName.toStdString(), recipe.m_nMaterial);
        // In every season.
        pAssets->GetMaterials()[uIndex].SeasonCurve.SetPreset(1);
    }
    auto* pRows = static_cast<ZelMultiProperty*>(pProperty);
    while (pRows->GetRowCount() > 0)
        pRows->RemoveRow(pRows->GetRowCount() - 1);
    const std::vector<ZelProperty*> apRow = pRows->AddRow() != nullptr ? pRows->GetRow(0) : std::vector<ZelProperty*>();
    if (apRow.empty())
    {
        std::fprintf(stderr, "The material list '%s' of '%s' takes no row.\n",
                     qPrintable(QString::fromUtf16(recipe.m_szMaterialKey)), qPrintable(generator.GetName()));
        return false;
    }
    apRow[0]->SetInt(recipe.m_nMaterial);
    // The weight is the row's curve.
    for (ZelProperty* pChild : apRow)
    {
        if (pChild != nullptr && pChild->IsSplineProperty())
        {
            static_cast<CSplineProperty*>(pChild)->SetValue(1.0f);
            break;
        }
    }
    return true;
}

} // namespace

void SetRecipeSeeds(CGenerator& generator, int nFirstSeed)
{
    // New generators draw their seeds from the clock; every seed is fixed so that a build makes the
    // same files every time.
    for (int i = 0; i < generator.GetPropertyCount(); ++i)
    {
        ZelProperty* pProperty = generator.GetProperty(i);
        const QString& strName = pProperty->GetName();
        if (strName.startsWith(QLatin1String("Random Seeds:")) && strName != QLatin1String("Random Seeds:Style") &&
            pProperty->GetType() == PT_INTEGER && !pProperty->IsSplineProperty())
            pProperty->SetInt(nFirstSeed++);
    }
}

std::vector<SInstalledFile> InternalTemplateFiles()
{
    const SBranchLevel trunk{1, 10, 0, 0.4f, 0, 0, 0, 0, 0, 1, 10, 10};
    const SBranchLevel branch{1, 0, 0.5f, 0, 0.6f, 0.3f, 0, 0, 0, 1, 6, 8};
    SRecipeGenerator subdivided = HandDrawn(Branches(-1, "Branches", branch));
    subdivided.m_aSettings.push_back({u"Skin:Type", 2.0f, -1.0f, {}});
    // Clicked nodes only: the generator places none of its own.
    SBranchLevel clicked = branch;
    clicked.m_fNumber = 0.0f;
    return {
        Internal("internal_templates/hand_drawn_trunk.avt", {HandDrawn(Branches(-1, "Trunk", trunk))}),
        Internal("internal_templates/hand_drawn_branch.avt", {HandDrawn(Branches(-1, "Branches", branch))}),
        Internal("internal_templates/hand_drawn_subd_branch.avt", {subdivided}),
        // A target finds the point on the mesh; the hand-drawn branch grows from it.
        Internal("internal_templates/hand_drawn_target.avt",
                 {HandDrawn(Generator("Target", -1, "Target", MODE_ABSOLUTE, {{u"Generation:Absolute:Number", 1, 0, {}}})),
                  HandDrawn(Branches(0, "Branches", branch))}),
        Internal("internal_templates/click_place.avt", {Branches(-1, "Click placed", clicked)}),
        Internal("internal_templates/convert_to_branch.avt", {Branches(-1, "Branch", branch)}),
        Internal("internal_templates/convert_to_trunk.avt", {Branches(-1, "Trunk", trunk)}),
        Internal("app_data/sketch/trunk.avt", {Branches(-1, "Trunk", trunk)}),
        Internal("app_data/sketch/branch.avt", {Branches(-1, "Branches", branch)}),
    };
}

std::vector<SInstalledFile> TreeTemplateFiles()
{
    std::vector<SInstalledFile> aFiles;
    for (const auto& [szFolder, fDetail] : {std::pair{"Games", 0.6f}, std::pair{"VFX", 1.0f}})
    {
        const QString strFolder = QStringLiteral("tree_templates/%1/").arg(QString::fromLatin1(szFolder));
        aFiles.push_back(File(strFolder + "Broadleaf.avp", BroadleafTree(fDetail), "Broadleaf tree",
                              "A broad-leaved tree: trunk, spreading limbs, branches and leaves."));
        aFiles.push_back(File(strFolder + "Conifer.avp", Conifer(fDetail), "Conifer",
                              "A cone of level branches around a straight trunk, with needles."));
        aFiles.push_back(File(strFolder + "Palm.avp", Palm(fDetail), "Palm",
                              "A slender stem with a crown of arching fronds."));
        aFiles.push_back(File(strFolder + "Shrub.avp", Shrub(fDetail), "Shrub",
                              "Many thin stems from the ground, branching once, densely leaved."));
        aFiles.push_back(File(strFolder + "Grass.avp", Grass(fDetail), "Grass", "A clump of thin arching blades."));
    }
    return aFiles;
}

std::vector<SInstalledFile> GeneratorTemplateFiles()
{
    return {
        File("templates/Broadleaf_tree.avt", BroadleafTree(0.6f), "Broadleaf tree",
             "Trunk, limbs, branches and leaves of a broad-leaved tree."),
        File("templates/Conifer.avt", Conifer(0.6f), "Conifer", "Trunk, level branches and needles of a conifer."),
        File("templates/Palm.avt", Palm(0.6f), "Palm", "Stem and arching fronds of a palm."),
        File("templates/Shrub.avt", Shrub(0.6f), "Shrub", "Stems, twigs and leaves of a shrub."),
        File("templates/Grass.avt", Grass(0.6f), "Grass", "A clump of grass blades."),
    };
}

std::vector<SInstalledFile> SampleFiles()
{
    // Names are unique across the folders: the command line finds a sample by name alone.
    return {
        File("samples/Games/Linden.avp", BroadleafTree(0.6f), "Linden", "A broad-leaved tree for real-time use."),
        File("samples/Games/Spruce.avp", Conifer(0.6f), "Spruce", "A conifer for real-time use."),
        File("samples/Games/Meadow_grass.avp", Grass(0.6f), "Meadow grass", "A clump of grass for real-time use."),
        File("samples/VFX/Oak.avp", BroadleafTree(1.6f), "Oak",
             "A densely detailed broad-leaved tree for offline rendering."),
        File("samples/VFX/Coconut_palm.avp", Palm(1.2f), "Coconut palm", "A palm for offline rendering."),
        File("samples/Learning/Hazel.avp", Shrub(1.0f), "Hazel",
             "Stems from the ground carry twigs, and the twigs carry leaf meshes."),
        File("samples/Learning/Bare_tree.avp", WithoutLast(BroadleafTree(0.8f)), "Bare tree",
             "Three branch levels without leaves: trunk, limbs and branches."),
    };
}

std::vector<CGenerator*> BuildRecipe(CTreeModel& model, const GeneratorRecipe& aRecipe, int nFirstSeed)
{
    std::vector<CGenerator*> apGenerators;
    CGenerator* pTree = model.GetTreeGenerator();
    if (pTree == nullptr)
        return {};
    for (const SRecipeGenerator& recipe : aRecipe)
    {
        CNode* pTemplate = model.FindNodeTemplate(recipe.m_strTypeKey);
        if (pTemplate == nullptr)
        {
            std::fprintf(stderr, "This build has no node type '%s'.\n", qPrintable(recipe.m_strTypeKey));
            return {};
        }
        CGenerator* pParent = recipe.m_nParent >= 0 && recipe.m_nParent < int(apGenerators.size())
                                  ? apGenerators[std::size_t(recipe.m_nParent)]
                                  : pTree;
        CGenerator* pGenerator = model.CreateGenerator(pTemplate);
        if (pGenerator == nullptr)
            return {};
        // Named before the link, which takes its name from its ends.
        pGenerator->SetName(recipe.m_strName);
        if (model.CreateLink(pParent, pGenerator) == nullptr)
        {
            std::fprintf(stderr, "'%s' cannot be linked below '%s'.\n", qPrintable(recipe.m_strName),
                         qPrintable(pParent->GetName()));
            return {};
        }
        pGenerator->SetLevel(pParent->GetLevel() + 1);
        SetRecipeSeeds(*pGenerator, nFirstSeed);
        nFirstSeed += 100;
        if (recipe.m_nMode >= 0)
        {
            if (ZelProperty* pMode = pGenerator->FindProperty(u"Generation:Mode"))
                pMode->SetInt(recipe.m_nMode);
        }
        for (const SRecipeSetting& setting : recipe.m_aSettings)
        {
            if (!ApplySetting(*pGenerator, setting))
                return {};
        }
        if (recipe.m_szMaterialKey != nullptr && !ApplyMaterial(model, *pGenerator, recipe))
            return {};
        if (recipe.m_bHandDrawn)
            pGenerator->SetHandDrawn(true);
        apGenerators.push_back(pGenerator);
    }
    return apGenerators;
}
