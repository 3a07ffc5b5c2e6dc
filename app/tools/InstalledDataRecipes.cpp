#include "app/tools/InstalledDataRecipes.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "scene/CFan.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace
{

using Settings = std::vector<SRecipeSetting>;

SRecipeSetting Set(const char16_t* szKey, float fValue, float fVariance)
{
    SRecipeSetting setting;
    setting.m_szKey = szKey;
    setting.m_fValue = fValue;
    setting.m_fVariance = fVariance;
    return setting;
}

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
        Set(u"Generation:Absolute:Number", level.m_fNumber, 0.0f),
        Set(u"Generation:First", level.m_fFirst, -1.0f),
        Set(u"Generation:Last", level.m_fLast, -1.0f),
        Set(u"Spine:Length:Absolute", level.m_fLength, level.m_fLength * 0.15f),
        Set(u"Spine:Length:+ % of parent", level.m_fLengthOfParent, level.m_fLengthOfParent * 0.15f),
        Set(u"Skin:Radius:Absolute", level.m_fRadius, level.m_fRadius * 0.1f),
        Set(u"Skin:Radius:+ % of parent", level.m_fRadiusOfParent, 0.05f),
        Set(u"Spine:Orientation:Start angle", level.m_fStartAngle, 0.05f),
        Set(u"Spine:Shape:Gravity", level.m_fGravity, std::abs(level.m_fGravity) * 0.2f),
        Set(u"Spine:Noise:Early:Amount", level.m_fNoise, 0.0f),
        Set(u"Segments:Radial:Absolute", float(level.m_nRadial), -1.0f),
        Set(u"Segments:Length:Absolute", float(level.m_nLength), -1.0f),
    };
}

// The library's materials, by id.
const SRecipeMaterial kBark{1, "Bark", {0.42f, 0.3f, 0.2f}, false};
const SRecipeMaterial kLeaf{2, "Leaf", {0.3f, 0.52f, 0.2f}, true};
const SRecipeMaterial kNeedles{3, "Needles", {0.17f, 0.34f, 0.19f}, true};
const SRecipeMaterial kGrassBlade{4, "Grass blade", {0.42f, 0.6f, 0.22f}, true};
const SRecipeMaterial kPalmLeaf{5, "Palm leaf", {0.38f, 0.56f, 0.2f}, true};

SRecipeGenerator WithMaterial(SRecipeGenerator generator, const char16_t* szKey, const SRecipeMaterial& material)
{
    generator.m_szMaterialKey = szKey;
    generator.m_material = material;
    return generator;
}

SRecipeGenerator Branches(int nParent, const char* szName, const SBranchLevel& level,
                          const SRecipeMaterial& material = kBark)
{
    return WithMaterial(Generator("Branch", nParent, szName, MODE_ABSOLUTE, BranchSettings(level)),
                        u"Materials:Branch", material);
}

// Leaves as meshes: how many per parent, how big, where along the parent.
SRecipeGenerator LeafMeshes(int nParent, const char* szName, float fNumber, float fSize, float fFirst,
                            const SRecipeMaterial& material = kLeaf)
{
    return WithMaterial(Generator("Leaf Mesh", nParent, szName, MODE_ABSOLUTE,
                                  {
                                      Set(u"Generation:Absolute:Number", fNumber, 0.0f),
                                      Set(u"Generation:First", fFirst, -1.0f),
                                      Set(u"Leaves:Size", fSize, fSize * 0.2f),
                                  }),
                        u"Leaves:Type", material);
}

int Scaled(float fBase, float fDetail)
{
    return std::max(1, int(std::lround(fBase * fDetail)));
}

// The tree's disc: its first generators place their nodes on it, and it lends its radius to them.
std::vector<SRecipeSetting> Disc(float fRadius)
{
    return {Set(u"Shape:Radius", fRadius, -1.0f)};
}

float Count(float fBase, float fDetail)
{
    return float(Scaled(fBase, fDetail));
}

// A broad-leaved tree: a trunk, spreading limbs, branches and leaves. fDetail scales the counts
// and segments together.
SPlantRecipe BroadleafTree(float fDetail)
{
    return {
        Disc(0.3f),
        {
            Branches(-1, "Trunk",
                     {.m_fLength = 9, .m_fRadius = 0.45f, .m_fRadiusOfParent = 0, .m_fStartAngle = 0.5f,
                      .m_fNoise = 0.3f, .m_nRadial = Scaled(12, fDetail), .m_nLength = Scaled(12, fDetail)}),
            Branches(0, "Limbs",
                     {.m_fNumber = Count(9, fDetail), .m_fLength = 0, .m_fLengthOfParent = 0.55f,
                      .m_fRadiusOfParent = 0.6f, .m_fStartAngle = 0.3f, .m_fGravity = 0.02f, .m_fNoise = 0.4f,
                      .m_fFirst = 0.35f, .m_nRadial = Scaled(8, fDetail), .m_nLength = Scaled(10, fDetail)}),
            Branches(1, "Branches",
                     {.m_fNumber = Count(8, fDetail), .m_fLength = 0, .m_fLengthOfParent = 0.45f,
                      .m_fRadiusOfParent = 0.55f, .m_fStartAngle = 0.3f, .m_fGravity = 0.03f, .m_fNoise = 0.3f,
                      .m_fFirst = 0.1f, .m_nRadial = Scaled(5, fDetail), .m_nLength = Scaled(6, fDetail)}),
            LeafMeshes(2, "Leaves", Count(14, fDetail), 0.45f, 0.2f),
        },
    };
}

// A cone of level branches around a straight trunk, needles as small leaves.
SPlantRecipe Conifer(float fDetail)
{
    SRecipeGenerator branches =
        Branches(0, "Branches",
                 {.m_fNumber = Count(90, fDetail), .m_fLength = 0, .m_fLengthOfParent = 0.35f,
                  .m_fRadiusOfParent = 0.45f, .m_fStartAngle = 0.45f, .m_fGravity = 0.02f, .m_fNoise = 0.1f,
                  .m_fFirst = 0.12f, .m_nRadial = Scaled(5, fDetail), .m_nLength = Scaled(6, fDetail)});
    // Longest at the foot of the trunk and shortest at its top: a cone.
    SRecipeSetting cone = Set(u"Spine:Length:+ % of parent", 0.35f, 0.03f);
    cone.m_afAlongParent = {0.0f, 1.0f, 1.0f, 0.12f};
    branches.m_aSettings.push_back(cone);
    return {
        Disc(0.3f),
        {
            Branches(-1, "Trunk",
                     {.m_fLength = 14, .m_fRadius = 0.35f, .m_fRadiusOfParent = 0, .m_fStartAngle = 0.5f,
                      .m_fNoise = 0.05f, .m_nRadial = Scaled(10, fDetail), .m_nLength = Scaled(14, fDetail)}),
            branches,
            LeafMeshes(1, "Needles", Count(60, fDetail), 0.2f, 0.1f, kNeedles),
        },
    };
}

// A slender stem with a crown of long arching fronds, each a row of leaflets.
SPlantRecipe Palm(float fDetail)
{
    return {
        Disc(0.2f),
        {
            Branches(-1, "Stem",
                     {.m_fLength = 8, .m_fRadius = 0.22f, .m_fRadiusOfParent = 0, .m_fStartAngle = 0.5f,
                      .m_fNoise = 0.4f, .m_nRadial = Scaled(10, fDetail), .m_nLength = Scaled(12, fDetail)}),
            Branches(0, "Fronds",
                     {.m_fNumber = Count(14, fDetail), .m_fLength = 3.5f, .m_fRadius = 0.03f,
                      .m_fRadiusOfParent = 0.1f, .m_fStartAngle = 0.35f, .m_fGravity = 0.15f, .m_fNoise = 0.05f,
                      .m_fFirst = 0.92f, .m_nRadial = Scaled(4, fDetail), .m_nLength = Scaled(8, fDetail)}),
            LeafMeshes(1, "Leaflets", Count(40, fDetail), 0.3f, 0.05f, kPalmLeaf),
        },
    };
}

// Many thin stems from the ground, branching once, densely leaved.
SPlantRecipe Shrub(float fDetail)
{
    return {
        Disc(0.6f),
        {
            Branches(-1, "Stems",
                     {.m_fNumber = Count(7, fDetail), .m_fLength = 2.2f, .m_fRadius = 0.06f, .m_fRadiusOfParent = 0,
                      .m_fStartAngle = 0.4f, .m_fGravity = 0.01f, .m_fNoise = 0.3f, .m_nRadial = Scaled(5, fDetail),
                      .m_nLength = Scaled(6, fDetail)}),
            Branches(0, "Twigs",
                     {.m_fNumber = Count(7, fDetail), .m_fLength = 0, .m_fLengthOfParent = 0.5f,
                      .m_fRadiusOfParent = 0.6f, .m_fStartAngle = 0.3f, .m_fGravity = 0.01f, .m_fNoise = 0.2f,
                      .m_fFirst = 0.15f, .m_nRadial = Scaled(4, fDetail), .m_nLength = Scaled(4, fDetail)}),
            LeafMeshes(1, "Leaves", Count(10, fDetail), 0.18f, 0.1f),
        },
    };
}

// A clump of thin arching blades.
SPlantRecipe Grass(float fDetail)
{
    return {
        Disc(0.25f),
        {
            Branches(-1, "Blades",
                     {.m_fNumber = Count(60, fDetail), .m_fLength = 0.6f, .m_fRadius = 0.008f, .m_fRadiusOfParent = 0,
                      .m_fStartAngle = 0.42f, .m_fGravity = 0.05f, .m_fNoise = 0.2f, .m_nRadial = 3,
                      .m_nLength = Scaled(6, fDetail)},
                     kGrassBlade),
        },
    };
}

SPlantRecipe WithoutLast(SPlantRecipe recipe)
{
    recipe.m_aGenerators.pop_back();
    return recipe;
}

SInstalledFile File(QString strPath, SPlantRecipe plant, const char* szNames, const char* szDescription)
{
    SInstalledFile file;
    file.m_strPath = std::move(strPath);
    file.m_plant = std::move(plant);
    file.m_strNames = QString::fromUtf8(szNames);
    file.m_strDescription = QString::fromUtf8(szDescription);
    return file;
}

// A single generator graph for the program's own use, marked hand drawn where a stroke fills it.
SInstalledFile Internal(const char* szPath, GeneratorRecipe aGenerators)
{
    return File(QString::fromLatin1(szPath), {{}, std::move(aGenerators)}, "", "");
}

SRecipeGenerator HandDrawn(SRecipeGenerator generator)
{
    generator.m_bHandDrawn = true;
    return generator;
}

ZelBezierSpline RecipeCurve(const std::vector<float>& afPoints)
{
    ZelBezierSpline curve;
    for (std::size_t i = 0; i + 1 < afPoints.size(); i += 2)
        curve.AddControlPoint({afPoints[i], afPoints[i + 1]}, {1.0f, 0.0f}, 0.1f);
    return curve;
}

bool ApplySetting(ZelPropertyContainer& object, const SRecipeSetting& setting)
{
    ZelProperty* pProperty = object.FindProperty(setting.m_szKey);
    if (pProperty == nullptr)
    {
        std::fprintf(stderr, "'%s' has no property '%s'.\n", qPrintable(object.GetName()),
                     qPrintable(QString::fromUtf16(setting.m_szKey)));
        return false;
    }
    if (pProperty->IsSplineProperty())
    {
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        pSpline->SetValue(setting.m_fValue);
        if (setting.m_fVariance >= 0.0f)
            pSpline->SetVariance(setting.m_fVariance);
        const bool bProfile = setting.m_afProfile.size() >= 4;
        const bool bAlongParent = setting.m_afAlongParent.size() >= 4;
        if (bProfile)
        {
            pSpline->EnsureProfileCurve();
            pSpline->SetProfileCurve(RecipeCurve(setting.m_afProfile));
        }
        if (bAlongParent)
        {
            pSpline->EnsureParentCurve();
            pSpline->SetParentCurve(RecipeCurve(setting.m_afAlongParent));
        }
        if (bProfile || bAlongParent)
            pSpline->SetEnableFlags(bAlongParent || pSpline->HasOption(CSplineProperty::kParentCurvesInUse),
                                    bProfile || pSpline->HasOption(CSplineProperty::kProfileCurveInUse));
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
        std::fprintf(stderr, "Property '%s' does not take a number.\n",
                     qPrintable(QString::fromUtf16(setting.m_szKey)));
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
    const SRecipeMaterial& material = recipe.m_material;
    if (pAssets->FindMaterialIndex(material.m_nId) < 0)
    {
        CAssets::SMaterial& added = pAssets->GetMaterials()[pAssets->AddMaterial(material.m_szName, material.m_nId)];
        // In every season.
        added.SeasonCurve.SetPreset(1);
        added.TwoSided = material.m_bTwoSided;
        CAssets::STextureSlot& color = added.Maps[CAssets::SLOT_COLOR];
        color.ColorX = material.m_afColor[0];
        color.ColorY = material.m_afColor[1];
        color.ColorZ = material.m_afColor[2];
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
    apRow[0]->SetInt(material.m_nId);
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

bool ApplyWindSettings(CTreeModel& model, const std::vector<SRecipeSetting>& aSettings)
{
    CFan* pFan = model.GetFan();
    for (const SRecipeSetting& setting : aSettings)
    {
        if (pFan == nullptr || !ApplySetting(*pFan, setting))
            return false;
    }
    return true;
}

std::vector<SInstalledFile> InternalTemplateFiles()
{
    const SBranchLevel trunk{.m_fLength = 10, .m_fRadius = 0.4f, .m_fRadiusOfParent = 0, .m_fStartAngle = 0.5f,
                             .m_nRadial = 10, .m_nLength = 10};
    const SBranchLevel branch{.m_fLength = 0, .m_fLengthOfParent = 0.5f, .m_fRadiusOfParent = 0.6f,
                              .m_fStartAngle = 0.3f, .m_nRadial = 6, .m_nLength = 8};
    SRecipeGenerator subdivided = HandDrawn(Branches(-1, "Branches", branch));
    subdivided.m_aSettings.push_back(Set(u"Skin:Type", 2.0f, -1.0f));
    // Clicked nodes only: the generator places none of its own.
    SBranchLevel clicked = branch;
    clicked.m_fNumber = 0.0f;
    return {
        Internal("internal_templates/hand_drawn_trunk.avt", {HandDrawn(Branches(-1, "Trunk", trunk))}),
        Internal("internal_templates/hand_drawn_branch.avt", {HandDrawn(Branches(-1, "Branches", branch))}),
        Internal("internal_templates/hand_drawn_subd_branch.avt", {subdivided}),
        // A target finds the point on the mesh; the hand-drawn branch grows from it.
        Internal("internal_templates/hand_drawn_target.avt",
                 {HandDrawn(Generator("Target", -1, "Target", MODE_ABSOLUTE,
                                      {Set(u"Generation:Absolute:Number", 1.0f, 0.0f)})),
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
    // Games wind for the real-time samples, visual-effects wind for the offline ones.
    const std::vector<SRecipeSetting> aGamesWind = {Set(u"Settings:Mode", 1.0f, -1.0f),
                                                    Set(u"Settings:Strength", 0.3f, -1.0f),
                                                    Set(u"Gusting:Enabled", 1.0f, -1.0f)};
    const std::vector<SRecipeSetting> aVfxWind = {Set(u"Settings:Mode", 0.0f, -1.0f),
                                                  Set(u"Settings:Strength", 0.4f, -1.0f),
                                                  Set(u"Gusting:Enabled", 1.0f, -1.0f)};
    auto WithWind = [](SInstalledFile file, const std::vector<SRecipeSetting>& aWind)
    {
        file.m_aWindSettings = aWind;
        return file;
    };
    // Names are unique across the folders: the command line finds a sample by name alone.
    return {
        WithWind(File("samples/Games/Linden.avp", BroadleafTree(0.6f), "Linden",
                      "A broad-leaved tree for real-time use."),
                 aGamesWind),
        WithWind(File("samples/Games/Spruce.avp", Conifer(0.6f), "Spruce", "A conifer for real-time use."), aGamesWind),
        WithWind(File("samples/Games/Meadow_grass.avp", Grass(0.6f), "Meadow grass",
                      "A clump of grass for real-time use."),
                 aGamesWind),
        WithWind(File("samples/VFX/Oak.avp", BroadleafTree(2.4f), "Oak",
                      "A densely detailed broad-leaved tree for offline rendering."),
                 aVfxWind),
        WithWind(File("samples/VFX/Coconut_palm.avp", Palm(1.2f), "Coconut palm", "A palm for offline rendering."),
                 aVfxWind),
        File("samples/Learning/Hazel.avp", Shrub(1.0f), "Hazel",
             "Stems from the ground carry twigs, and the twigs carry leaf meshes."),
        File("samples/Learning/Bare_tree.avp", WithoutLast(BroadleafTree(0.8f)), "Bare tree",
             "Three branch levels without leaves: trunk, limbs and branches."),
    };
}

std::vector<CGenerator*> BuildRecipe(CTreeModel& model, const SPlantRecipe& plant, int nFirstSeed)
{
    std::vector<CGenerator*> apGenerators;
    CGenerator* pTree = model.GetTreeGenerator();
    if (pTree == nullptr)
        return {};
    for (const SRecipeSetting& setting : plant.m_aTreeSettings)
    {
        if (!ApplySetting(*pTree, setting))
            return {};
    }
    for (const SRecipeGenerator& recipe : plant.m_aGenerators)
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
