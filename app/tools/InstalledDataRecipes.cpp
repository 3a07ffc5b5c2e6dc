#include "app/tools/InstalledDataRecipes.h"

#include "app/tools/InstalledDataTextures.h"
#include "assets/CAssets.h"
#include "assets/cutout/CutoutMeshBuilder.h"
#include "assets/SMeshLod.h"
#include "framework/SMeshVertex.h"
#include "framework/SVector3.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "nodes/meshconverter/CConversionToolsNode.h"
#include "nodes/stitch/CStitchNode.h"
#include "scene/wind/CFan.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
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
    // Segments added for length and radius on top of the absolute counts.
    float m_fRelativeSegments = 1.0f;
    // Spine samples, along which the skin's rings are placed.
    int m_nAccuracy = 50;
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
        Set(u"Segments:Length: + Relative", level.m_fRelativeSegments, -1.0f),
        Set(u"Segments:Radial: + Relative", level.m_fRelativeSegments, -1.0f),
        Set(u"Segments:Accuracy", float(level.m_nAccuracy), -1.0f),
    };
}

// The library's materials, by id.
const SRecipeMaterial kBark{1, "Bark", {0.42f, 0.3f, 0.2f}, false, {}, "Bark"};
const SRecipeMaterial kLeaf{2, "Leaf", {0.3f, 0.52f, 0.2f}, true, {}, "Leaf"};
const SRecipeMaterial kNeedles{3, "Needles", {0.17f, 0.34f, 0.19f}, true, {}, "Needles"};
const SRecipeMaterial kGrassBlade{4, "Grass blade", {0.42f, 0.6f, 0.22f}, true, {}, "Grass_blade"};
const SRecipeMaterial kPalmLeaf{5, "Palm leaf", {0.38f, 0.56f, 0.2f}, true, {}, "Palm_leaf"};
const SRecipeMaterial kCutWood{6, "Cut wood", {0.72f, 0.58f, 0.4f}, false, {}, "Cut_wood"};
// Green through summer, giving way to yellow through autumn.
const SRecipeMaterial kLindenCard{
    7, "Linden leaves", {0.33f, 0.55f, 0.22f}, true, {0.0f, 1.0f, 0.6f, 1.0f, 0.8f, 0.0f}, "Linden_leaves"};
const SRecipeMaterial kWillowLeaf{8, "Willow leaf", {0.48f, 0.6f, 0.3f}, true, {}, "Willow_leaf"};
// Green through summer, giving way to brown and gold through autumn.
const SRecipeMaterial kOakLeaf{
    9, "Oak leaf", {0.26f, 0.45f, 0.16f}, true, {0.0f, 1.0f, 0.55f, 1.0f, 0.75f, 0.0f}, "Oak_leaf"};
const SRecipeMaterial kOakAutumnLeaf{10,   "Oak leaf, autumn", {0.62f, 0.42f, 0.14f}, true,
                                     {0.0f, 0.0f, 0.55f, 0.0f, 0.75f, 1.0f, 1.0f, 1.0f}, "Oak_leaf_autumn"};
const SRecipeMaterial kLindenAutumnCard{11,   "Linden leaves, autumn", {0.72f, 0.6f, 0.2f}, true,
                                        {0.0f, 0.0f, 0.6f, 0.0f, 0.8f, 1.0f, 1.0f, 1.0f}, "Linden_leaves_autumn"};
// Each kind of tree its own bark.
const SRecipeMaterial kOakBark{12, "Oak bark", {0.36f, 0.32f, 0.28f}, false, {}, "Oak_bark"};
const SRecipeMaterial kLindenBark{13, "Linden bark", {0.45f, 0.42f, 0.38f}, false, {}, "Linden_bark"};
const SRecipeMaterial kWillowBark{14, "Willow bark", {0.4f, 0.36f, 0.3f}, false, {}, "Willow_bark"};
const SRecipeMaterial kSpruceBark{15, "Spruce bark", {0.4f, 0.26f, 0.18f}, false, {}, "Spruce_bark"};
const SRecipeMaterial kHazelBark{16, "Hazel bark", {0.45f, 0.36f, 0.28f}, false, {}, "Hazel_bark"};
const SRecipeMaterial kPalmBark{17, "Palm bark", {0.48f, 0.42f, 0.33f}, false, {}, "Palm_bark"};
const SRecipeMaterial kFrondStalk{18, "Frond stalk", {0.5f, 0.5f, 0.24f}, false, {}, "Frond_stalk"};
// The bark of a modelled stump, which the material carries as its mesh.
const SRecipeMaterial kStumpBark{19, "Stump bark", {0.4f, 0.34f, 0.28f}, false, {}, "Oak_bark", "Stump"};
// The same stump with anchors, and a crooked limb to weld onto it.
const SRecipeMaterial kGnarledStumpBark{20, "Gnarled stump bark", {0.4f, 0.34f, 0.28f}, false, {}, "Oak_bark",
                                        "Gnarled stump"};
const SRecipeMaterial kLimbBark{21, "Limb bark", {0.43f, 0.36f, 0.29f}, false, {}, "Oak_bark", "Gnarled limb"};
// The band that joins a leader onto the stump's cut top.
const SRecipeMaterial kStumpBand{29, "Stump band", {0.4f, 0.34f, 0.28f}, false, {}, "Oak_bark"};
// Soil of a modelled mound that a zone lays out and includes in the model.
const SRecipeMaterial kMoundSoil{25, "Mound soil", {0.36f, 0.3f, 0.22f}, false, {}, "Cut_wood", "Mound"};
// Strips of bark lifting off old wood: the bark's own map, a shade lighter.
const SRecipeMaterial kOakPeelingBark{24, "Oak peeling bark", {0.44f, 0.39f, 0.33f}, false, {}, "Oak_bark"};
// Moss on the oak's trunk: green through the growing season, brown and dry through autumn and winter.
const SRecipeMaterial kOakMoss{
    25, "Oak moss", {0.3f, 0.44f, 0.16f}, false, {0.0f, 1.0f, 0.6f, 1.0f, 0.8f, 0.0f}, "Oak_bark", "Moss patch"};
const SRecipeMaterial kOakMossDry{26,   "Oak moss, dry", {0.45f, 0.38f, 0.2f}, false,
                                  {0.0f, 0.0f, 0.6f, 0.0f, 0.8f, 1.0f, 1.0f, 1.0f}, "Oak_bark", "Moss patch"};
const SRecipeMaterial kOakLichen{27, "Oak lichen", {0.58f, 0.62f, 0.52f}, false, {}, "Oak_bark", "Moss patch"};
// Burls swelling out of the trunk, blended into its bark.
const SRecipeMaterial kOakBurl{28, "Oak burl", {0.38f, 0.31f, 0.25f}, false, {}, "Oak_bark", "Burl"};
// A fern's frond: a green rachis ribbon whose mesh carries anchors for the pinnae along both edges.
const SRecipeMaterial kFernRachis{30, "Fern rachis", {0.34f, 0.5f, 0.2f}, true, {}, "Grass_blade", "Fern frond"};
const SRecipeMaterial kFernPinna{31, "Fern pinna", {0.3f, 0.52f, 0.18f}, true, {}, "Willow_leaf"};
// A coconut frond: a long rachis ribbon with anchors for a leaflet on each side of every row.
const SRecipeMaterial kPalmRachis{32, "Palm rachis", {0.5f, 0.5f, 0.24f}, true, {}, "Frond_stalk", "Palm frond"};
const SRecipeMaterial kPalmLeaflet{33, "Palm leaflet", {0.36f, 0.54f, 0.18f}, true, {}, "Palm_leaflet"};

SRecipeGenerator WithMaterials(SRecipeGenerator generator, const char16_t* szKey,
                               std::vector<SRecipeMaterial> aMaterials)
{
    generator.m_szMaterialKey = szKey;
    generator.m_aMaterials = std::move(aMaterials);
    return generator;
}

SRecipeGenerator Branches(int nParent, const char* szName, const SBranchLevel& level,
                          const SRecipeMaterial& material = kBark)
{
    return WithMaterials(Generator("Branch", nParent, szName, MODE_ABSOLUTE, BranchSettings(level)),
                         u"Materials:Branch", {material});
}

// Leaves of one of the three kinds by type key ("Leaf Mesh", "Card", "BatchedLeaf"): how many per
// parent node, how big, where along the parent.
SRecipeGenerator Leaves(const char* szType, int nParent, const char* szName, float fNumber, float fSize, float fFirst,
                        std::vector<SRecipeMaterial> aMaterials = {kLeaf})
{
    return WithMaterials(Generator(szType, nParent, szName, MODE_ABSOLUTE,
                                   {
                                       Set(u"Generation:Absolute:Number", fNumber, 0.0f),
                                       Set(u"Generation:First", fFirst, -1.0f),
                                       Set(u"Leaves:Size", fSize, fSize * 0.2f),
                                   }),
                         u"Leaves:Type", std::move(aMaterials));
}

SRecipeGenerator LeafMeshes(int nParent, const char* szName, float fNumber, float fSize, float fFirst,
                            const SRecipeMaterial& material = kLeaf)
{
    return Leaves("Leaf Mesh", nParent, szName, fNumber, fSize, fFirst, {material});
}

// Fronds along the parent: a mesh of the material stretched along its spine, nWidth wide.
SRecipeGenerator Fronds(int nParent, const char* szName, float fWidth, const SRecipeMaterial& material)
{
    return WithMaterials(Generator("Frond", nParent, szName, MODE_ABSOLUTE,
                                   {
                                       Set(u"Generation:Absolute:Number", 1.0f, 0.0f),
                                       Set(u"Shape:Scale:Width", fWidth, fWidth * 0.1f),
                                       Set(u"Material:Two sided", 1.0f, -1.0f),
                                   }),
                         u"Material:Frond", {material});
}

// Strips of bark peeling off the parent, up and down, each a few triangles.
SRecipeGenerator PeelingBark(int nParent, const char* szName, float fNumber, float fSize,
                             const SRecipeMaterial& material)
{
    return WithMaterials(Generator("Fin", nParent, szName, MODE_ABSOLUTE,
                                   {
                                       Set(u"Generation:Absolute:Number", fNumber, 0.0f),
                                       Set(u"Fins:Size", fSize, fSize * 0.3f),
                                       Set(u"Orientation:Style", 3.0f, -1.0f),
                                       Set(u"Orientation:Start angle", 0.12f, 0.05f),
                                       Set(u"Deformation:Curl", 0.3f, 0.1f),
                                   }),
                         u"Fins:Type", {material});
}

// Caps closing the open ends of the parent's branches: a few rings, domed a little, with a lip.
SRecipeGenerator Caps(int nParent, const char* szName)
{
    return WithMaterials(Generator("Cap", nParent, szName, -1,
                                   {
                                       Set(u"Segments:Rings", 3.0f, -1.0f),
                                       Set(u"Segments:Lip", 2.0f, -1.0f),
                                       Set(u"Cap:Slope", 0.15f, -1.0f),
                                       Set(u"Cap:Lip:Thickness", 0.12f, -1.0f),
                                       Set(u"Cap:Lip:Height", 0.3f, -1.0f),
                                   }),
                         u"Cap:Material", {kCutWood});
}

// A modelled stump of the material's mesh placed whole as the trunk.
SRecipeGenerator ModelledStump(const SRecipeMaterial& material)
{
    return WithMaterials(Generator("BranchMesh", -1, "Stump", MODE_ABSOLUTE,
                                   {
                                       Set(u"Generation:Absolute:Number", 1.0f, 0.0f),
                                       Set(u"Mesh:Scale", 1.6f, 0.0f),
                                       // The mesh stands along its Y; the trunk's frame grows along Z.
                                       Set(u"Orientation:Rotate:X", 0.25f, 0.0f),
                                   }),
                         u"Mesh:Material", {material});
}

// Thin leafy shoots from the modelled stump's anchors of one group.
SRecipeGenerator StumpShoots(int nAnchors)
{
    SRecipeGenerator shoots = Branches(0, "Shoots",
                                       {.m_fNumber = 7, .m_fLength = 2.2f, .m_fRadius = 0.04f, .m_fRadiusOfParent = 0,
                                        .m_fStartAngle = 0.2f, .m_fGravity = 0.02f, .m_fNoise = 0.2f, .m_nRadial = 5,
                                        .m_nLength = 6, .m_fRelativeSegments = 0.0f, .m_nAccuracy = 12},
                                       kHazelBark);
    shoots.m_aSettings.push_back(Set(u"Generation:Anchors", float(nAnchors), -1.0f));
    return shoots;
}

// Leaves that come out green in spring, turn in autumn at slightly different times, and fall.
SRecipeGenerator WithSeasons(SRecipeGenerator leaves)
{
    leaves.m_aSettings.push_back(Set(u"Season:Start offset", 0.0f, 0.08f));
    leaves.m_aSettings.push_back(Set(u"Season:Drop time", 0.85f, 0.1f));
    return leaves;
}

// A branch level's length as a share of its parent's, shaped by a curve along the parent.
void ShapeLengthAlongParent(SRecipeGenerator& branches, float fOfParent, float fVariance, std::vector<float> afCurve)
{
    SRecipeSetting setting = Set(u"Spine:Length:+ % of parent", fOfParent, fVariance);
    setting.m_afAlongParent = std::move(afCurve);
    branches.m_aSettings.push_back(setting);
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
                      .m_fFirst = 0.35f, .m_fLast = 0.9f, .m_nRadial = Scaled(8, fDetail), .m_nLength = Scaled(10, fDetail)}),
            Branches(1, "Branches",
                     {.m_fNumber = Count(8, fDetail), .m_fLength = 0, .m_fLengthOfParent = 0.45f,
                      .m_fRadius = 0.006f, .m_fRadiusOfParent = 0.55f, .m_fStartAngle = 0.3f, .m_fGravity = 0.03f, .m_fNoise = 0.3f,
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
                 {.m_fNumber = Count(90, fDetail), .m_fLength = 0, .m_fLengthOfParent = 0.45f,
                  .m_fRadius = 0.006f, .m_fRadiusOfParent = 0.45f, .m_fStartAngle = 0.47f, .m_fGravity = 0.14f,
                  .m_fNoise = 0.1f, .m_fFirst = 0.03f, .m_nRadial = Scaled(5, fDetail),
                  .m_nLength = Scaled(6, fDetail)},
                 kSpruceBark);
    // Whorls of branches up the trunk, a little closer together with more detail, each turned
    // against the one below.
    branches.m_nMode = MODE_PHYLLOTAXY;
    branches.m_aSettings.push_back(Set(u"Generation:Phyllotaxy:Arrangement:Style", 5.0f, -1.0f));
    branches.m_aSettings.push_back(Set(u"Generation:Phyllotaxy:Arrangement:Children per node", 5.0f, 0.0f));
    branches.m_aSettings.push_back(Set(u"Generation:Phyllotaxy:Nodes:Internode length", 0.55f / fDetail, 0.0f));
    // Longest at the foot of the trunk and shortest at its top: a cone down to the ground.
    ShapeLengthAlongParent(branches, 0.45f, 0.03f, {0.0f, 1.0f, 1.0f, 0.06f});
    return {
        Disc(0.3f),
        {
            Branches(-1, "Trunk",
                     {.m_fLength = 14, .m_fRadius = 0.35f, .m_fRadiusOfParent = 0, .m_fStartAngle = 0.5f,
                      .m_fNoise = 0.05f, .m_nRadial = Scaled(10, fDetail), .m_nLength = Scaled(14, fDetail)},
                     kSpruceBark),
            branches,
            LeafMeshes(1, "Needles", Count(36, fDetail), 0.5f, 0.1f, kNeedles),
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
                     {.m_fLength = 9, .m_fRadius = 0.17f, .m_fRadiusOfParent = 0, .m_fStartAngle = 0.43f,
                      .m_fGravity = -0.01f, .m_fNoise = 0.15f, .m_nRadial = Scaled(10, fDetail),
                      .m_nLength = Scaled(12, fDetail)},
                     kPalmBark),
            Branches(0, "Fronds",
                     {.m_fNumber = Count(14, fDetail), .m_fLength = 5.5f, .m_fRadius = 0.03f,
                      .m_fRadiusOfParent = 0.1f, .m_fStartAngle = 0.25f, .m_fGravity = 0.35f, .m_fNoise = 0.05f,
                      .m_fFirst = 0.92f, .m_nRadial = Scaled(4, fDetail), .m_nLength = Scaled(8, fDetail)},
                     kFrondStalk),
            // Each stalk the rachis of a pinnate blade of leaflets.
            Fronds(1, "Blades", 1.0f, kPalmLeaf),
        },
    };
}

// A Norway spruce: a straight leader through a dense, regular cone down to the ground. Whorls of
// branches close together, level near the top and sweeping down lower on; the needles sit in
// sprays along the branches, hanging from them.
SPlantRecipe Spruce()
{
    SRecipeGenerator branches =
        Branches(0, "Branches",
                 {.m_fNumber = 80, .m_fLength = 0, .m_fLengthOfParent = 0.3f, .m_fRadius = 0.006f,
                  .m_fRadiusOfParent = 0.4f, .m_fStartAngle = 0.44f, .m_fGravity = 0.1f, .m_fNoise = 0.1f,
                  .m_fFirst = 0.02f, .m_fLast = 0.97f, .m_nRadial = 4, .m_nLength = 4, .m_fRelativeSegments = 0.0f,
                  .m_nAccuracy = 10},
                 kSpruceBark);
    // Whorls of five, each turned against the one below.
    branches.m_nMode = MODE_PHYLLOTAXY;
    branches.m_aSettings.push_back(Set(u"Generation:Phyllotaxy:Arrangement:Style", 5.0f, -1.0f));
    branches.m_aSettings.push_back(Set(u"Generation:Phyllotaxy:Arrangement:Children per node", 5.0f, 0.0f));
    branches.m_aSettings.push_back(Set(u"Generation:Phyllotaxy:Nodes:Internode length", 0.5f, 0.0f));
    // Longest at the foot and shortening steadily to the leader's tip: a cone.
    ShapeLengthAlongParent(branches, 0.3f, 0.02f, {0.0f, 1.0f, 1.0f, 0.08f});
    return {
        Disc(0.3f),
        {
            Branches(-1, "Trunk",
                     {.m_fLength = 14, .m_fRadius = 0.32f, .m_fRadiusOfParent = 0, .m_fStartAngle = 0.5f,
                      .m_fNoise = 0.03f, .m_nRadial = 8, .m_nLength = 8, .m_fRelativeSegments = 0.0f,
                      .m_nAccuracy = 14},
                     kSpruceBark),
            branches,
            LeafMeshes(1, "Needles", 26, 0.85f, 0.04f, kNeedles),
        },
    };
}

// A coconut palm: a slender ringed stem leaning and curving up, crowned by long fronds that arch
// out and droop, each a rachis carrying narrow leaflets in pairs along both sides.
SPlantRecipe CoconutPalm()
{
    SRecipeGenerator stem = Branches(-1, "Stem",
                                     {.m_fLength = 13, .m_fRadius = 0.2f, .m_fRadiusOfParent = 0,
                                      .m_fStartAngle = 0.4f, .m_fGravity = -0.02f, .m_fNoise = 0.08f,
                                      .m_nRadial = 12, .m_nLength = 16},
                                     kPalmBark);
    // Swollen at the foot, then nearly the same girth up to the crown.
    SRecipeSetting girth = Set(u"Skin:Radius:Absolute", 0.2f, 0.02f);
    girth.m_afProfile = {0.0f, 1.0f, 0.12f, 0.72f, 1.0f, 0.62f};
    stem.m_aSettings.push_back(girth);
    SRecipeGenerator fronds =
        Branches(0, "Fronds",
                 {.m_fNumber = 26, .m_fLength = 5.0f, .m_fRadius = 0.05f, .m_fRadiusOfParent = 0.0f,
                  .m_fStartAngle = 0.25f, .m_fGravity = 0.12f, .m_fNoise = 0.05f, .m_fFirst = 0.96f,
                  .m_nRadial = 4, .m_nLength = 10},
                 kFrondStalk);
    // The oldest fronds lowest in the crown stand out furthest and hang; the young ones point up.
    SRecipeSetting angle = Set(u"Spine:Orientation:Start angle", 0.25f, 0.05f);
    angle.m_afAlongParent = {0.0f, 1.8f, 1.0f, 0.5f};
    fronds.m_aSettings.push_back(angle);
    // The blade turned flat to the sky and folded up along its rachis, so the leaflets stand in a V.
    SRecipeGenerator blades = Fronds(1, "Blades", 1.0f, kPalmRachis);
    blades.m_aSettings.push_back(Set(u"Shape:Roll", 0.5f, -1.0f));
    blades.m_aSettings.push_back(Set(u"Shape:Fold", 0.3f, -1.0f));
    // Leaflets swept forward toward the frond's tip.
    SRecipeGenerator leaflets = LeafMeshes(2, "Leaflets", 1, 0.95f, 0.0f, kPalmLeaflet);
    leaflets.m_aSettings.push_back(Set(u"Final Adjustments:Out", 0.2f, -1.0f));
    return {
        Disc(0.2f),
        {
            stem,
            fronds,
            // Each stalk the rachis of a pinnate blade, a leaflet on every anchor of its mesh.
            blades,
            leaflets,
        },
    };
}

// Arching stalks from a crown at the ground, each the rachis of a frond whose mesh carries pinnae
// on its anchors, longest at the frond's middle.
SPlantRecipe Fern()
{
    // One pinna on each of the frond mesh's anchors.
    const SRecipeGenerator pinnae = LeafMeshes(1, "Pinnae", 1, 0.2f, 0.0f, kFernPinna);
    return {
        Disc(0.12f),
        {
            Branches(-1, "Stalks",
                     {.m_fNumber = 11, .m_fLength = 1.1f, .m_fRadius = 0.012f, .m_fRadiusOfParent = 0,
                      .m_fStartAngle = 0.3f, .m_fGravity = 0.14f, .m_fNoise = 0.1f, .m_nRadial = 4,
                      .m_nLength = 10, .m_fRelativeSegments = 0.0f, .m_nAccuracy = 16},
                     kFrondStalk),
            Fronds(0, "Fronds", 1.0f, kFernRachis),
            pinnae,
        },
    };
}

// Nodes without geometry of their own, placed on a modelled stump's anchors beside leafy shoots.
SPlantRecipe PlacementPoints()
{
    const SRecipeGenerator stump = ModelledStump(kGnarledStumpBark);
    const SRecipeGenerator bases =
        Generator("Base", 0, "Bases", MODE_ABSOLUTE, {Set(u"Generation:Anchors", 2.0f, -1.0f)});
    // Leafy shoots on the anchors beside the bases.
    const SRecipeGenerator shoots = StumpShoots(1);
    return {
        Disc(0.3f),
        {
            stump,
            bases,
            shoots,
            LeafMeshes(2, "Leaves", 10, 0.2f, 0.3f),
            Generator("BaseRef", 0, "Reference", MODE_ABSOLUTE, {Set(u"Generation:Absolute:Number", 1.0f, 0.0f)}),
            Generator("Blank", 0, "Blank", MODE_ABSOLUTE, {Set(u"Generation:Absolute:Number", 1.0f, 0.0f)}),
            Generator("Target", 0, "Target", MODE_ABSOLUTE, {Set(u"Generation:Absolute:Number", 1.0f, 0.0f)}),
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
                     {.m_fNumber = Count(7, fDetail), .m_fLength = 3.0f, .m_fRadius = 0.06f, .m_fRadiusOfParent = 0,
                      .m_fStartAngle = 0.45f, .m_fGravity = 0.01f, .m_fNoise = 0.3f, .m_nRadial = Scaled(5, fDetail),
                      .m_nLength = Scaled(6, fDetail)},
                     kHazelBark),
            Branches(0, "Twigs",
                     {.m_fNumber = Count(7, fDetail), .m_fLength = 0, .m_fLengthOfParent = 0.5f,
                      .m_fRadius = 0.006f, .m_fRadiusOfParent = 0.6f, .m_fStartAngle = 0.3f, .m_fGravity = 0.01f, .m_fNoise = 0.2f,
                      .m_fFirst = 0.15f, .m_nRadial = Scaled(4, fDetail), .m_nLength = Scaled(4, fDetail)},
                     kHazelBark),
            LeafMeshes(1, "Leaves", Count(22, fDetail), 0.18f, 0.1f),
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

// A straight trunk carried up through a broad, dense, rounded crown: many limbs rising at a wide
// angle and arching out at their ends, leaf clusters on cards hanging at every angle, light enough
// for real-time use.
SPlantRecipe Linden()
{
    SRecipeGenerator limbs =
        Branches(0, "Limbs",
                 {.m_fNumber = 26, .m_fLength = 0, .m_fLengthOfParent = 0.55f, .m_fRadiusOfParent = 0.5f,
                  .m_fStartAngle = 0.26f, .m_fGravity = 0.035f, .m_fNoise = 0.3f, .m_fFirst = 0.28f, .m_fLast = 0.95f,
                  .m_nRadial = 5, .m_nLength = 5, .m_fRelativeSegments = 0.0f, .m_nAccuracy = 10},
                 kLindenBark);
    // Longest low in the crown and still long halfway up, short only near the top: a dome.
    ShapeLengthAlongParent(limbs, 0.55f, 0.05f, {0.0f, 0.9f, 0.35f, 1.0f, 0.7f, 0.8f, 1.0f, 0.25f});
    SRecipeGenerator cards = WithSeasons(Leaves("Card", 2, "Leaf cards", 15, 1.25f, 0.2f, {kLindenCard, kLindenAutumnCard}));
    // The cluster's outline lies flat and a card takes no orientation from its twig and draws no
    // variance of its own: stood up by the up turn, then swung about the upright it then has (the
    // right turn) back and forth along its twig, the clusters face every way and read as foliage
    // from any side, not as parallel plates.
    SRecipeSetting up = Set(u"Final Adjustments:Up", 0.42f, -1.0f);
    up.m_afAlongParent = {0.0f, 0.7f, 0.3f, 1.2f, 0.55f, 0.8f, 0.8f, 1.25f, 1.0f, 0.9f};
    SRecipeSetting turn = Set(u"Final Adjustments:Right", 1.0f, -1.0f);
    turn.m_afAlongParent = {0.0f, 0.1f, 0.15f, 0.9f, 0.3f, 0.3f, 0.45f, 1.0f, 0.6f, 0.0f, 0.75f, 0.65f, 0.9f, 0.2f, 1.0f, 0.8f};
    cards.m_aSettings.push_back(up);
    cards.m_aSettings.push_back(turn);
    SRecipeGenerator branches =
        Branches(1, "Branches",
                 {.m_fNumber = 8, .m_fLength = 0, .m_fLengthOfParent = 0.3f, .m_fRadius = 0.006f, .m_fRadiusOfParent = 0.5f,
                  .m_fStartAngle = 0.28f, .m_fGravity = 0.03f, .m_fNoise = 0.3f, .m_fFirst = 0.2f, .m_nRadial = 3,
                  .m_nLength = 4, .m_fRelativeSegments = 0.0f, .m_nAccuracy = 6},
                 kLindenBark);
    return {
        Disc(0.3f),
        {
            Branches(-1, "Trunk",
                     {.m_fLength = 13, .m_fRadius = 0.45f, .m_fRadiusOfParent = 0, .m_fStartAngle = 0.5f,
                      .m_fNoise = 0.04f, .m_nRadial = 10, .m_nLength = 10, .m_fRelativeSegments = 0.0f,
                      .m_nAccuracy = 14},
                     kLindenBark),
            limbs,
            branches,
            cards,
        },
    };
}

SRecipeGenerator OakKnots()
{
    SRecipeGenerator knots = WithMaterials(Generator("Knot", 0, "Knots", MODE_ABSOLUTE,
                                                     {
                                                         Set(u"Generation:Absolute:Number", 5.0f, 0.0f),
                                                         Set(u"Generation:First", 0.15f, -1.0f),
                                                         Set(u"Outer:Size", 0.3f, -1.0f),
                                                     }),
                                           u"Material:Inner", {kOakBark});
    knots.m_szSecondMaterialKey = u"Material:Core";
    knots.m_aSecondMaterials = {kCutWood};
    return knots;
}

// A short massive trunk and long heavy limbs spreading wider than the tree is tall, densely leaved
// in batches for offline rendering; the leaves turn and fall through autumn.
SPlantRecipe Oak()
{
    SRecipeGenerator limbs =
        Branches(0, "Limbs",
                 {.m_fNumber = 9, .m_fLength = 0, .m_fLengthOfParent = 1.0f, .m_fRadiusOfParent = 0.6f,
                  .m_fStartAngle = 0.36f, .m_fGravity = 0.0f, .m_fNoise = 0.6f, .m_fFirst = 0.55f,
                  .m_fLast = 0.92f, .m_nRadial = 14, .m_nLength = 18},
                 kOakBark);
    // The lowest limbs reach furthest.
    ShapeLengthAlongParent(limbs, 1.0f, 0.15f, {0.0f, 1.0f, 1.0f, 0.5f});
    // Grown in the open: the lowest limbs spread out nearly level, the upper ones climb, so that
    // the crown stands clear of the ground on its short bole.
    SRecipeSetting spread = Set(u"Spine:Orientation:Start angle", 0.36f, 0.04f);
    spread.m_afAlongParent = {0.0f, 1.15f, 1.0f, 0.6f};
    limbs.m_aSettings.push_back(spread);
    return {
        Disc(0.5f),
        {
            Branches(-1, "Trunk",
                     {.m_fLength = 6, .m_fRadius = 0.85f, .m_fRadiusOfParent = 0, .m_fStartAngle = 0.5f,
                      .m_fNoise = 0.5f, .m_nRadial = 24, .m_nLength = 20},
                     kOakBark),
            limbs,
            Branches(1, "Branches",
                     {.m_fNumber = 14, .m_fLength = 0, .m_fLengthOfParent = 0.45f, .m_fRadius = 0.006f, .m_fRadiusOfParent = 0.5f,
                      .m_fStartAngle = 0.35f, .m_fGravity = 0.0f, .m_fNoise = 0.5f, .m_fFirst = 0.15f,
                      .m_nRadial = 8, .m_nLength = 10},
                     kOakBark),
            Branches(2, "Twigs",
                     {.m_fNumber = 9, .m_fLength = 0, .m_fLengthOfParent = 0.35f, .m_fRadius = 0.006f, .m_fRadiusOfParent = 0.5f,
                      .m_fStartAngle = 0.35f, .m_fGravity = 0.01f, .m_fNoise = 0.4f, .m_fFirst = 0.2f,
                      .m_nRadial = 4, .m_nLength = 16, .m_fRelativeSegments = 0.5f,
                      .m_nAccuracy = 20},
                     kOakBark),
            WithSeasons(Leaves("BatchedLeaf", 3, "Leaves", 48, 0.36f, 0.1f,
                               {kOakLeaf, kOakAutumnLeaf})),
            PeelingBark(0, "Peeling bark", 40, 0.08f, kOakPeelingBark),
            PeelingBark(1, "Limb bark", 6, 0.1f, kOakPeelingBark),
            // Old knot holes low on the trunk: bark rolling in, their cores bare wood.
            OakKnots(),
            // Moss and lichen on the trunk's lower half, and a few burls sunk into it.
            WithSeasons(WithMaterials(Generator("Decal", 0, "Moss", MODE_ABSOLUTE,
                                                {
                                                    Set(u"Generation:Absolute:Number", 40.0f, 0.0f),
                                                    Set(u"Generation:Last", 0.5f, -1.0f),
                                                    Set(u"Mesh:Scale:Absolute", 0.45f, 0.15f),
                                                    Set(u"Decal:Orientation", 0.0f, 0.5f),
                                                }),
                                      u"Mesh:Material", {kOakMoss, kOakMossDry})),
            WithMaterials(Generator("Decal", 0, "Lichen", MODE_ABSOLUTE,
                                    {
                                        Set(u"Generation:Absolute:Number", 25.0f, 0.0f),
                                        Set(u"Generation:First", 0.2f, -1.0f),
                                        Set(u"Mesh:Scale:Absolute", 0.25f, 0.1f),
                                        Set(u"Decal:Orientation", 0.0f, 0.5f),
                                    }),
                          u"Mesh:Material", {kOakLichen}),
            WithMaterials(Generator("MeshDetail", 0, "Burls", MODE_ABSOLUTE,
                                    {
                                        Set(u"Generation:Absolute:Number", 4.0f, 0.0f),
                                        Set(u"Generation:First", 0.1f, -1.0f),
                                        Set(u"Generation:Last", 0.6f, -1.0f),
                                        Set(u"Mesh:Scale:Absolute", 0.5f, 0.1f),
                                        Set(u"Blend:Vertex:Style", 1.0f, -1.0f),
                                        Set(u"Blend:Vertex:Distance", 0.15f, -1.0f),
                                    }),
                          u"Mesh:Material", {kOakBurl}),
        },
    };
}

// A short thick trunk cut back to knuckles, the cut ends closed by caps, each knuckle sprouting a
// sheaf of long straight shoots with narrow leaves.
SPlantRecipe PollardWillow()
{
    // Barely tapering, so that the cut ends stay as wide as the wood below them.
    SRecipeSetting blunt = Set(u"Skin:Radius:Absolute", 0.38f, 0.03f);
    blunt.m_afProfile = {0.0f, 1.0f, 1.0f, 0.85f};
    SRecipeGenerator trunk = Branches(-1, "Trunk",
                                      {.m_fLength = 2.6f, .m_fRadius = 0.38f, .m_fRadiusOfParent = 0,
                                       .m_fStartAngle = 0.5f, .m_fNoise = 0.3f, .m_nRadial = 16, .m_nLength = 8},
                                      kWillowBark);
    trunk.m_aSettings.push_back(blunt);
    SRecipeGenerator knuckles = Branches(0, "Knuckles",
                                         {.m_fNumber = 6, .m_fLength = 0.7f, .m_fRadius = 0.0f,
                                          .m_fRadiusOfParent = 0.5f, .m_fStartAngle = 0.2f, .m_fNoise = 0.2f,
                                          .m_fFirst = 0.85f, .m_nRadial = 10, .m_nLength = 4,
                                          .m_nAccuracy = 8},
                                         kWillowBark);
    SRecipeSetting stub = Set(u"Skin:Radius:Absolute", 0.0f, 0.0f);
    stub.m_afProfile = {0.0f, 1.0f, 1.0f, 0.9f};
    knuckles.m_aSettings.push_back(stub);
    // Long and narrow: the leaf's outline gives the shape.
    SRecipeGenerator willowLeaves = LeafMeshes(4, "Leaves", 40, 0.16f, 0.1f, kWillowLeaf);
    return {
        Disc(0.4f),
        {
            trunk,
            knuckles,
            Caps(0, "Trunk cap"),
            Caps(1, "Knuckle caps"),
            Branches(1, "Shoots",
                     {.m_fNumber = 9, .m_fLength = 3.2f, .m_fRadius = 0.03f, .m_fRadiusOfParent = 0,
                      .m_fStartAngle = 0.05f, .m_fGravity = 0.03f, .m_fNoise = 0.15f, .m_fFirst = 0.6f,
                      .m_nRadial = 4, .m_nLength = 10, .m_nAccuracy = 20},
                     kWillowBark),
            willowLeaves,
        },
    };
}

// The pollard willow with its trunk, knuckles and their caps as one smooth subdivision surface of
// the tree's cage; three suckers at its foot are smoothed by a cage of their own, at a level of its own.
SPlantRecipe SmoothWillow()
{
    SPlantRecipe recipe = PollardWillow();
    // Wide enough that the suckers stand beside the trunk, not inside it.
    recipe.m_aTreeSettings = Disc(0.9f);
    recipe.m_aTreeSettings.push_back(Set(u"Subdivision:Level", 2.0f, -1.0f));
    // The caps take part with the branches they close.
    for (SRecipeGenerator& generator : recipe.m_aGenerators)
    {
        if (generator.m_strName == QLatin1String("Trunk") || generator.m_strName == QLatin1String("Knuckles"))
            generator.m_aSettings.push_back(Set(u"Skin:Type", 2.0f, -1.0f));
        // The trunk in the middle of the disc, the suckers towards its rim.
        if (generator.m_strName == QLatin1String("Trunk"))
            generator.m_aSettings.push_back(Set(u"Generation:Last", 0.0f, -1.0f));
        // A lip standing out of the cut end would be smoothed into a frill: flat caps, domed a little.
        if (generator.m_strTypeKey == QLatin1String("Cap"))
        {
            generator.m_aSettings.push_back(Set(u"Segments:Lip", 1.0f, -1.0f));
            generator.m_aSettings.push_back(Set(u"Cap:Lip:Thickness", 0.0f, -1.0f));
            generator.m_aSettings.push_back(Set(u"Cap:Lip:Height", 0.0f, -1.0f));
            generator.m_aSettings.push_back(Set(u"Displacement:Amount", 0.0f, -1.0f));
        }
        // Each knuckle cuts its hole into the trunk's faces: slimmer knuckles with narrow holes, spread
        // over a longer stretch, so that no two holes meet.
        if (generator.m_strName == QLatin1String("Knuckles"))
        {
            generator.m_aSettings.push_back(Set(u"Skin:Radius:+ % of parent", 0.42f, 0.03f));
            generator.m_aSettings.push_back(Set(u"Skin:Subdivision:Upper spread", 0.25f, -1.0f));
            generator.m_aSettings.push_back(Set(u"Skin:Subdivision:Lower spread", 0.25f, -1.0f));
            generator.m_aSettings.push_back(Set(u"Generation:First", 0.7f, -1.0f));
            generator.m_aSettings.push_back(Set(u"Generation:Last", 0.95f, -1.0f));
        }
    }
    const int nCage = int(recipe.m_aGenerators.size());
    // One cage node on the tree: the suckers below it attach to the tree as if it were not there.
    recipe.m_aGenerators.push_back(Generator("Cage", -1, "Sucker cage", MODE_ABSOLUTE,
                                             {
                                                 Set(u"Generation:Absolute:Number", 1.0f, 0.0f),
                                                 Set(u"Subdivision:Level", 1.0f, -1.0f),
                                             }));
    SRecipeGenerator suckers = Branches(nCage, "Suckers",
                                        {.m_fNumber = 3, .m_fLength = 2.0f, .m_fRadius = 0.05f,
                                         .m_fRadiusOfParent = 0, .m_fStartAngle = 0.42f, .m_fNoise = 0.3f,
                                         .m_fFirst = 0.75f, .m_nRadial = 8, .m_nLength = 8, .m_nAccuracy = 16},
                                        kWillowBark);
    suckers.m_aSettings.push_back(Set(u"Skin:Type", 2.0f, -1.0f));
    recipe.m_aGenerators.push_back(suckers);
    recipe.m_aGenerators.push_back(LeafMeshes(nCage + 1, "Sucker leaves", 18, 0.14f, 0.3f, kWillowLeaf));
    return recipe;
}

// A modelled stump placed whole as the trunk. Its mesh's anchors carry leafy shoots below the cut,
// two crooked limbs welded onto its side and hidden spines that only lend it their wind; shoots grow
// from points sampled over the limbs' surface.
SPlantRecipe MeshStump()
{
    SRecipeGenerator stump = ModelledStump(kGnarledStumpBark);
    // The stump sways with the hidden spines nearest it.
    stump.m_aSettings.push_back(Set(u"Wind:Compute weights from spines", 1.0f, -1.0f));
    // Each level of children takes its own group of the stump's anchors.
    const SRecipeGenerator shoots = StumpShoots(2);
    // Spines without skin, drawn nowhere, that only lend the stump their wind.
    SRecipeGenerator spines = Branches(0, "Wind spines",
                                       {.m_fNumber = 3, .m_fLength = 1.2f, .m_fRadius = 0.1f, .m_fRadiusOfParent = 0,
                                        .m_fStartAngle = 0.1f, .m_nRadial = 4, .m_nLength = 4,
                                        .m_fRelativeSegments = 0.0f, .m_nAccuracy = 8},
                                       kHazelBark);
    spines.m_aSettings.push_back(Set(u"Skin:Type", 3.0f, -1.0f));
    spines.m_aSettings.push_back(Set(u"Wind:VFX:Apply", 1.0f, -1.0f));
    spines.m_aSettings.push_back(Set(u"Generation:Anchors", 3.0f, -1.0f));
    // Limbs standing out of the stump's side, their feet welded onto its bark.
    SRecipeGenerator limbs = WithMaterials(Generator("BranchMesh", 0, "Limbs", MODE_ABSOLUTE,
                                                     {
                                                         Set(u"Generation:Anchors", 1.0f, -1.0f),
                                                         Set(u"Mesh:Scale", 0.9f, 0.0f),
                                                         // The limb's length turned onto the anchor's normal.
                                                         Set(u"Orientation:Rotate:X", 0.25f, 0.0f),
                                                         Set(u"Weld:Enabled", 1.0f, -1.0f),
                                                         // A little wider than the limb's foot.
                                                         Set(u"Weld:Clearance", 0.15f, -1.0f),
                                                         Set(u"Weld:Geometry:Segments", 3.0f, -1.0f),
                                                     }),
                                           u"Mesh:Material", {kLimbBark});
    SRecipeGenerator limbShoots = Branches(4, "Limb shoots",
                                           {.m_fNumber = 4, .m_fLength = 1.2f, .m_fRadius = 0.025f,
                                            .m_fRadiusOfParent = 0, .m_fStartAngle = 0.2f, .m_fGravity = 0.02f,
                                            .m_fNoise = 0.2f, .m_nRadial = 4, .m_nLength = 5,
                                            .m_fRelativeSegments = 0.0f, .m_nAccuracy = 10},
                                           kHazelBark);
    // Away from the welded foot: the limb's v runs from 0 at its foot to 2 at its tip.
    limbShoots.m_aMasks.push_back({27, "Limb beyond its foot", 0.5f, 2.1f, 0.0f, true});
    // Rolled towards the sky the shoots would ask the limb for the stump anchor it sits on.
    limbShoots.m_aSettings.push_back(Set(u"Generation:Absolute:Align style", 0.0f, -1.0f));
    limbShoots.m_aSettings.push_back(Set(u"Generation:Absolute:Align", 0.0f, -1.0f));
    // Each welded limb carries on as a procedural limb, the limb's bark wrapped round its foot; a
    // leader grows from the stump's cut top, joined to it through a band of rings of its own
    // material. The file places the stitches.
    SRecipeGenerator wrapStitch = Generator("Stitch", 4, "Wrap stitches", MODE_ABSOLUTE,
                                            {
                                                Set(u"Generation:Absolute:Number", 1.0f, 0.0f),
                                                Set(u"Settings:Style", 0.0f, -1.0f),
                                                // Not rolled towards the sky, as the limb shoots.
                                                Set(u"Generation:Absolute:Align style", 0.0f, -1.0f),
                                                Set(u"Generation:Absolute:Align", 0.0f, -1.0f),
                                            });
    SRecipeGenerator bandStitch = WithMaterials(Generator("Stitch", 0, "Band stitch", MODE_ABSOLUTE,
                                                          {
                                                              Set(u"Generation:Anchors", 4.0f, -1.0f),
                                                              Set(u"Settings:Style", 1.0f, -1.0f),
                                                              // A band a little taller than wide.
                                                              Set(u"Blend Region:Height", 0.4f, -1.0f),
                                                              Set(u"Band Region:Geometry:UV style", 1.0f, -1.0f),
                                                          }),
                                                u"Band Region:Band Material:Material", {kStumpBand});
    SRecipeGenerator limbEnds = Branches(7, "Limb ends",
                                         {.m_fNumber = 1, .m_fLength = 1.4f, .m_fRadiusOfParent = 1.0f,
                                          .m_fStartAngle = 0.5f, .m_fGravity = 0.03f, .m_fNoise = 0.2f,
                                          .m_nRadial = 8, .m_nLength = 8, .m_fRelativeSegments = 0.0f,
                                          .m_nAccuracy = 16},
                                         kHazelBark);
    SRecipeGenerator leader = Branches(9, "Leader",
                                       {.m_fNumber = 1, .m_fLength = 2.0f, .m_fRadiusOfParent = 0.5f,
                                        .m_fStartAngle = 0.5f, .m_fNoise = 0.0f, .m_nRadial = 12, .m_nLength = 10,
                                        .m_fRelativeSegments = 0.0f, .m_nAccuracy = 20},
                                       kHazelBark);
    // Away from the welded foot and short of the limb's end, which the stitch cuts away: the limb's
    // v runs from 0 at its foot to 2 at its tip.
    limbShoots.m_aMasks.front().m_fMaxElevation = 1.1f;
    return {
        Disc(0.3f),
        {
            stump,
            shoots,
            LeafMeshes(1, "Leaves", 10, 0.2f, 0.3f),
            spines,
            limbs,
            limbShoots,
            LeafMeshes(5, "Limb leaves", 8, 0.18f, 0.3f),
            wrapStitch,
            limbEnds,
            bandStitch,
            leader,
            LeafMeshes(8, "Limb end leaves", 10, 0.2f, 0.3f),
            LeafMeshes(10, "Leader leaves", 16, 0.2f, 0.3f),
        },
    };
}

// The point on a lathed mesh's surface at a ring and side, and the ring's centre: the full-detail
// level's rings of nSides and a seam twin.
bool LatheRingPoint(const SSkinMesh& skin, int nSides, float fRing, std::uint32_t uSide, SVector3& vecPoint,
                    SVector3& vecCentre)
{
    const auto uRow = std::uint32_t(nSides + 1);
    const auto uLow = std::uint32_t(fRing);
    const float t = fRing - float(uLow);
    if (skin.m_uiNumVertices < (uLow + 2) * uRow)
        return false;
    const auto At = [&](std::uint32_t r, std::uint32_t k) { return skin.m_pVertices[r * uRow + k].m_vecPosition; };
    vecCentre = SVector3();
    for (std::uint32_t k = 0; k < std::uint32_t(nSides); ++k)
        vecCentre += At(uLow, k) * (1.0f - t) + At(uLow + 1, k) * t;
    vecCentre = vecCentre / float(nSides);
    vecPoint = At(uLow, uSide) * (1.0f - t) + At(uLow + 1, uSide) * t;
    return true;
}

// The stump's stitches, each with whether it sits in a limb rather than the stump.
std::vector<std::pair<CStitchNode*, bool>> StumpStitches(CTreeModel& model)
{
    std::vector<std::pair<CStitchNode*, bool>> aStitches;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        const bool bLimb = pGenerator->GetName() == QLatin1String("Wrap stitches");
        if (!bLimb && pGenerator->GetName() != QLatin1String("Band stitch"))
            continue;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (auto* pStitch = dynamic_cast<CStitchNode*>(pNode))
                aStitches.emplace_back(pStitch, bLimb);
        }
    }
    return aStitches;
}

// Each stitch placed as a user would: picked on its mesh's surface looking in towards the ring's
// centre (in the limbs short of their tips, rings of 10 sides; in the stump just below its cut top,
// 16 sides), then centred, aligned with the mesh along a long stretch and centred again.
bool PlaceStumpStitches(CTreeModel& model)
{
    int nPlaced = 0;
    for (const auto& [pStitch, bLimb] : StumpStitches(model))
    {
        CNode* pMesh = pStitch->GetParentNode();
        const SSkinMesh* pSkin = pMesh != nullptr ? pMesh->GetGeometryPartBuffer(0, 0) : nullptr;
        SVector3 vecPoint;
        SVector3 vecCentre;
        if (pSkin != nullptr && LatheRingPoint(*pSkin, bLimb ? 10 : 16, bLimb ? 6.0f : 7.5f, 3, vecPoint, vecCentre) &&
            pStitch->PlaceAtPickedPoint(vecPoint, (vecCentre - vecPoint).Normalized()))
            ++nPlaced;
    }
    const auto Each = [&model](const std::function<void(CStitchNode&)>& fnTool) {
        if (!model.ComputeHeadless(0))
            return false;
        for (const auto& [pStitch, bLimb] : StumpStitches(model))
            fnTool(*pStitch);
        return true;
    };
    const bool bTools = Each([](CStitchNode& stitch) { stitch.CenterStitch(); }) &&
                        Each([](CStitchNode& stitch) {
                            stitch.AlignWithParent(0.2f, 15, stitch.GetStartFrame().GetRow(2));
                        }) &&
                        Each([](CStitchNode& stitch) { stitch.CenterStitch(); });
    if (!bTools || nPlaced != 3 || StumpStitches(model).size() != 3u)
    {
        std::fprintf(stderr, "The stump's stitches could not all be placed (%d).\n", nPlaced);
        return false;
    }
    return true;
}

// Grass clumps grow from a ground zone, a disc on the tree's root; a second zone lays a mound mesh
// out and shrub stems grow from its surface, kept by a mask to its upper half.
SPlantRecipe GroundZones()
{
    SRecipeGenerator ground = Generator("Zone", -1, "Ground", MODE_ABSOLUTE,
                                        {
                                            Set(u"Generation:Absolute:Number", 1.0f, 0.0f),
                                            Set(u"Placement:Radius", 3.5f, 0.0f),
                                        });
    SRecipeGenerator mound = WithMaterials(Generator("Zone", -1, "Mound", MODE_ABSOLUTE,
                                                     {
                                                         Set(u"Generation:Absolute:Number", 1.0f, 0.0f),
                                                         Set(u"Meshes:Enable", 1.0f, -1.0f),
                                                         Set(u"Meshes:Include in model", 1.0f, -1.0f),
                                                         Set(u"Meshes:Use actual size", 0.0f, -1.0f),
                                                         Set(u"Meshes:Size", 1.2f, 0.0f),
                                                         Set(u"Meshes:Growth:Adapt to masks", 1.0f, -1.0f),
                                                         Set(u"Meshes:Growth:Iteration scale", 2.0f, 0.0f),
                                                         Set(u"Meshes:Growth:Surface Adhesion", 0.5f, -1.0f),
                                                         Set(u"Meshes:Growth:Constant sink", 0.02f, -1.0f),
                                                     }),
                                           u"Meshes:Meshes", {kMoundSoil});
    SRecipeGenerator stems = Branches(1, "Stems",
                                      {.m_fNumber = 6, .m_fLength = 1.6f, .m_fRadius = 0.03f, .m_fRadiusOfParent = 0,
                                       .m_fStartAngle = 0.45f, .m_fGravity = 0.01f, .m_fNoise = 0.3f, .m_nRadial = 5,
                                       .m_nLength = 6},
                                      kHazelBark);
    stems.m_aMasks.push_back({26, "Mound top", 0.45f, 1.0f, 0.05f});
    return {
        Disc(0.6f),
        {
            ground,
            mound,
            Branches(0, "Grass",
                     {.m_fNumber = 90, .m_fLength = 0.5f, .m_fRadius = 0.008f, .m_fRadiusOfParent = 0,
                      .m_fStartAngle = 0.42f, .m_fGravity = 0.05f, .m_fNoise = 0.2f, .m_nRadial = 3, .m_nLength = 5},
                     kGrassBlade),
            stems,
            LeafMeshes(3, "Leaves", 12, 0.16f, 0.2f),
        },
    };
}

// The modelled stump alone with a mesh converter below it, whose points the file sets afterwards.
SPlantRecipe ConverterStump()
{
    const SRecipeGenerator stump = ModelledStump(kStumpBark);
    return {
        Disc(0.3f),
        {
            stump,
            Generator("Conversion-Tools", 0, "Converter", MODE_ABSOLUTE,
                      {Set(u"Generation:Absolute:Number", 1.0f, 0.0f)}),
        },
    };
}

// The converter's bottom and top points on the stump's axis, above the roots and below the cut: a
// quarter of the way from the full-detail mesh's fourth ring to its fifth, and the centre of its
// eighth (16 sides and a seam twin each). The bottom is where Convert in place puts its stitch,
// whose probe rays would run along the ring's edges in the ring's own plane and slip between them.
bool PlaceConverterPoints(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        for (CNode* pNode : pGenerator->GetNodes())
        {
            auto* pConverter = dynamic_cast<CConversionToolsNode*>(pNode);
            CNode* pMesh = pConverter != nullptr ? pConverter->GetParentNode() : nullptr;
            const SSkinMesh* pSkin = pMesh != nullptr ? pMesh->GetGeometryPartBuffer(0, 0) : nullptr;
            if (pSkin == nullptr || pSkin->m_uiNumVertices < 9 * 17)
                continue;
            auto RingCentre = [&](std::uint32_t uRing) {
                SVector3 vecSum;
                for (std::uint32_t k = 0; k < 16; ++k)
                    vecSum += pSkin->m_pVertices[uRing * 17 + k].m_vecPosition;
                return vecSum / 16.0f;
            };
            pConverter->SetRegionEnd(CConversionToolsNode::POINT_BOTTOM, RingCentre(3) * 0.75f + RingCentre(4) * 0.25f);
            pConverter->SetRegionEnd(CConversionToolsNode::POINT_TOP, RingCentre(7));
            return true;
        }
    }
    std::fprintf(stderr, "The converter sample has no converter on a mesh.\n");
    return false;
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
    SInstalledFile file = File(QString::fromLatin1(szPath), {{}, std::move(aGenerators)}, "", "");
    file.m_bTextured = false;
    return file;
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

// The leaf's outline as the material's cutout mesh: one level per outline, High the finest.
void AddCutoutMesh(CAssets& assets, CAssets::SMaterial& material, const SMaterialTextures& textures)
{
    // Ids of their own, so that every build gives the same files.
    const int nMeshId = material.ID + 100;
    CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh(material.Name + " outline", nMeshId)];
    mesh.MaterialID = material.ID;
    CAssets::ResetMeshCutouts(mesh);
    for (std::size_t l = 0; l < textures.m_aOutlines.size() && l < mesh.m_vLods.size(); ++l)
    {
        CAssets::SMeshLod& lod = mesh.m_vLods[l];
        lod.Points = textures.m_aOutlines[l];
        lod.PivotX = textures.m_fPivotX;
        lod.PivotY = textures.m_fPivotY;
        std::vector<std::int32_t> anIndices;
        TriangulateCutoutOutline(lod.Points, anIndices);
        std::vector<SVector3> aPoints;
        for (const std::array<float, 2>& point : lod.Points)
            aPoints.emplace_back(point[0], point[1], 0.0f);
        WeldCutoutMesh(aPoints, anIndices);
        WriteCutoutGeometry(mesh, int(l), aPoints, anIndices, 1.0f);
    }
    CAssets::LoadMesh(mesh, -1);
    assets.SetCutoutMesh(material.ID, nMeshId, false);
}

// Rings of nSides + 1 vertices (the seam doubled) around +Y, one per (height, texture v) pair, each
// point where fSurface(angle, height) puts it, closed at the last ring by a fan to vecTop.
void LatheLevel(CAssets::SMeshLod& lod, int nSides, const std::vector<std::array<float, 2>>& aRings,
                const std::function<SVector3(float, float)>& fSurface, const SVector3& vecTop)
{
    constexpr float kfPi = 3.14159265f;
    lod.Vertices.clear();
    lod.Indices.clear();
    const int nRings = int(aRings.size()) - 1;
    for (int r = 0; r <= nRings; ++r)
    {
        for (int s = 0; s <= nSides; ++s)
        {
            const float fAngle = float(s % nSides) / float(nSides) * 2.0f * kfPi;
            SMeshLodVertex vertex;
            vertex.Position = fSurface(fAngle, aRings[std::size_t(r)][0]);
            vertex.TexCoord = {float(s) / float(nSides), aRings[std::size_t(r)][1]};
            lod.Vertices.push_back(vertex);
        }
    }
    for (int r = 0; r < nRings; ++r)
    {
        for (int s = 0; s < nSides; ++s)
        {
            const int a = r * (nSides + 1) + s;
            const int b = a + nSides + 1;
            // Counter-clockwise seen from outside.
            lod.Indices.insert(lod.Indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    const int nRim = nRings * (nSides + 1);
    SMeshLodVertex top;
    top.Position = vecTop;
    top.TexCoord = {0.5f, aRings.back()[1]};
    const int nTop = int(lod.Vertices.size());
    lod.Vertices.push_back(top);
    for (int s = 0; s < nSides; ++s)
        lod.Indices.insert(lod.Indices.end(), {nRim + s, nTop, nRim + s + 1});
    // Smooth normals from the faces around each corner; the seam's twins share theirs.
    std::vector<SVector3> aNormals(lod.Vertices.size());
    for (std::size_t i = 0; i + 2 < lod.Indices.size(); i += 3)
    {
        const SVector3& p0 = lod.Vertices[std::size_t(lod.Indices[i])].Position;
        const SVector3 n = (lod.Vertices[std::size_t(lod.Indices[i + 1])].Position - p0)
                               .Cross(lod.Vertices[std::size_t(lod.Indices[i + 2])].Position - p0);
        for (std::size_t c = 0; c < 3; ++c)
            aNormals[std::size_t(lod.Indices[i + c])] += n;
    }
    for (int r = 0; r <= nRings; ++r)
    {
        const std::size_t uFirst = std::size_t(r * (nSides + 1));
        const SVector3 vSeam = aNormals[uFirst] + aNormals[uFirst + std::size_t(nSides)];
        aNormals[uFirst] = aNormals[uFirst + std::size_t(nSides)] = vSeam;
    }
    lod.Extents = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
    for (std::size_t v = 0; v < lod.Vertices.size(); ++v)
    {
        SMeshLodVertex& vertex = lod.Vertices[v];
        vertex.Normal = aNormals[v];
        vertex.Normal.Normalize();
        SVector3 vUp(0.0f, 1.0f, 0.0f);
        vertex.Binormal = vUp - vertex.Normal * vUp.Dot(vertex.Normal);
        if (vertex.Binormal.Length() < 1e-4f)
            vertex.Binormal = SVector3(0.0f, 0.0f, 1.0f);
        vertex.Binormal.Normalize();
        vertex.Tangent = vertex.Binormal.Cross(vertex.Normal);
        vertex.LoadedTexCoord = vertex.TexCoord;
        for (int k = 0; k < 3; ++k)
        {
            lod.Extents[std::size_t(k)] = std::min(lod.Extents[std::size_t(k)], vertex.Position[k]);
            lod.Extents[std::size_t(k + 3)] = std::max(lod.Extents[std::size_t(k + 3)], vertex.Position[k]);
        }
    }
    lod.OrigExtents = lod.Extents;
    lod.OrigScale = 1.0f;
}

// A gnarled stump one unit tall along +Y: roots flaring at its foot, the cut top closed by a low
// dome. nSides x nRings quads up the side and a fan over the top.
void StumpLevel(CAssets::SMeshLod& lod, int nSides, int nRings)
{
    auto Surface = [](float fAngle, float fHeight)
    {
        const float fFoot = (1.0f - fHeight) * (1.0f - fHeight) * (1.0f - fHeight) * (1.0f - fHeight);
        const float fRadius = 0.2f * (1.0f + fFoot * (0.7f + 0.5f * std::cos(5.0f * fAngle))) +
                              0.015f * std::sin(3.0f * fAngle + 7.0f * fHeight);
        return SVector3(fRadius * std::cos(fAngle), fHeight, fRadius * std::sin(fAngle));
    };
    std::vector<std::array<float, 2>> aRings;
    for (int r = 0; r <= nRings; ++r)
        aRings.push_back({float(r) / float(nRings), 2.0f * float(r) / float(nRings)});
    LatheLevel(lod, nSides, aRings, Surface, SVector3(0.0f, 1.04f, 0.0f));
}

// One anchor of the gnarled stump: where around (a fraction of a turn) and up it lies, and the
// group that child generators choose it by.
struct SStumpAnchor
{
    float m_fAround = 0.0f;
    float m_fUp = 0.0f;
    int m_nGroup = 0;
};

// Limbs (group 1) half way up, shoots (group 2) below the top, clear of the leader's stitch
// (group 4) there, and hidden wind spines (group 3) at the foot. Each anchor sits in the middle of the first triangle of its quad, its direction up the
// stump; its distance is its height, which the child generators' first and last limit.
void AddStumpAnchors(CAssets::SMeshLod& lod, int nSides, int nRings)
{
    constexpr SStumpAnchor kaAnchors[] = {
        {0.08f, 0.5f, 1},  {0.58f, 0.62f, 1}, {0.02f, 0.78f, 2}, {0.22f, 0.8f, 2}, {0.4f, 0.82f, 2},
        {0.7f, 0.84f, 2},  {0.86f, 0.8f, 2},  {0.15f, 0.1f, 3},  {0.48f, 0.1f, 3}, {0.81f, 0.1f, 3},
        {0.2f, 0.95f, 4},
    };
    lod.Anchors.clear();
    for (const SStumpAnchor& site : kaAnchors)
    {
        const int s = std::min(int(site.m_fAround * float(nSides)), nSides - 1);
        const int r = std::min(int(site.m_fUp * float(nRings)), nRings - 1);
        SMeshAnchor anchor;
        anchor.FirstIndex = 6 * (r * nSides + s);
        anchor.Distance = site.m_fUp;
        anchor.BasePoint = SVector3(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
        // The triangle's second corner lies on the ring above.
        anchor.DirectionPoint = SVector3(0.0f, 1.0f, 0.0f);
        anchor.Id = site.m_nGroup;
        lod.Anchors.push_back(anchor);
    }
}

// A crooked limb one unit long along +Y, narrow where it meets what carries it and tapering to a
// closed tip, bending towards -Z. Its first ring lies a little below its origin, so that its foot
// sinks into the parent, and two more close above it give the weld band to work on.
void LimbLevel(CAssets::SMeshLod& lod, int nSides, const std::vector<float>& afHeights)
{
    auto Centre = [](float fHeight) {
        return SVector3(0.04f * std::sin(5.0f * fHeight), fHeight, -0.45f * fHeight * fHeight);
    };
    auto Surface = [&Centre](float fAngle, float fHeight)
    {
        const float fRadius = 0.1f * (1.0f - 0.65f * std::max(fHeight, 0.0f)) +
                              0.01f * std::sin(3.0f * fAngle + 9.0f * fHeight);
        return Centre(fHeight) + SVector3(fRadius * std::cos(fAngle), 0.0f, fRadius * std::sin(fAngle));
    };
    std::vector<std::array<float, 2>> aRings;
    for (const float fHeight : afHeights)
        aRings.push_back({fHeight, 2.0f * fHeight});
    LatheLevel(lod, nSides, aRings, Surface, Centre(1.03f));
}

// A low round mound over [-1, 1] x [-1, 1] in its XY, rising along +Z to 0.6 in the middle, as a
// grid of 12 x 12 quads; carried in the document. A zone lays it out in its own frame.
bool AddMoundMesh(CAssets& assets, int nMaterialId)
{
    constexpr int n = 12;
    const int nMeshId = nMaterialId + 100;
    CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("Mound", nMeshId)];
    mesh.Embedded = true;
    mesh.m_vLods.resize(1);
    CAssets::SMeshLod& lod = mesh.m_vLods[0];
    auto Height = [](float x, float y) { return 0.6f * std::max(0.0f, 1.0f - x * x - y * y); };
    for (int j = 0; j <= n; ++j)
    {
        for (int i = 0; i <= n; ++i)
        {
            const float x = -1.0f + 2.0f * float(i) / float(n);
            const float y = -1.0f + 2.0f * float(j) / float(n);
            SMeshLodVertex vertex;
            vertex.Position = SVector3(x, y, Height(x, y));
            const float e = 0.01f;
            vertex.Normal = SVector3(Height(x - e, y) - Height(x + e, y), Height(x, y - e) - Height(x, y + e), 2.0f * e);
            vertex.Normal.Normalize();
            vertex.Binormal = SVector3(0.0f, 1.0f, 0.0f);
            vertex.Tangent = vertex.Binormal.Cross(vertex.Normal);
            vertex.TexCoord = {float(i) / float(n), float(j) / float(n)};
            vertex.LoadedTexCoord = vertex.TexCoord;
            lod.Vertices.push_back(vertex);
        }
    }
    for (int j = 0; j < n; ++j)
    {
        for (int i = 0; i < n; ++i)
        {
            const int a = j * (n + 1) + i;
            const int b = a + n + 1;
            // Counter-clockwise seen from above.
            lod.Indices.insert(lod.Indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
    lod.Extents = {-1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.6f};
    lod.OrigExtents = lod.Extents;
    lod.OrigScale = 1.0f;
    CAssets::LoadMesh(mesh, -1);
    return true;
}

// A round patch of unit size in the XZ plane facing +Y, nRings rings of nSides around its centre,
// its edge a little ragged: moss and lichen laid onto bark.
void PatchLevel(CAssets::SMeshLod& lod, int nSides, int nRings)
{
    constexpr float kfPi = 3.14159265f;
    lod.Vertices.clear();
    lod.Indices.clear();
    SMeshLodVertex centre;
    centre.Normal = SVector3(0.0f, 1.0f, 0.0f);
    centre.Binormal = SVector3(0.0f, 0.0f, 1.0f);
    centre.Tangent = SVector3(1.0f, 0.0f, 0.0f);
    centre.TexCoord = {0.5f, 0.5f};
    centre.LoadedTexCoord = centre.TexCoord;
    lod.Vertices.push_back(centre);
    for (int r = 1; r <= nRings; ++r)
        for (int s = 0; s < nSides; ++s)
        {
            const float fAngle = float(s) / float(nSides) * 2.0f * kfPi;
            const float fRadius = 0.5f * float(r) / float(nRings) * (r == nRings ? 0.85f + 0.15f * std::cos(3.0f * fAngle) : 1.0f);
            SMeshLodVertex vertex = centre;
            vertex.Position = SVector3(fRadius * std::cos(fAngle), 0.0f, fRadius * std::sin(fAngle));
            vertex.TexCoord = {0.5f + vertex.Position.x, 0.5f + vertex.Position.z};
            vertex.LoadedTexCoord = vertex.TexCoord;
            lod.Vertices.push_back(vertex);
        }
    for (int r = 0; r < nRings; ++r)
        for (int s = 0; s < nSides; ++s)
        {
            const int b = 1 + r * nSides + s;
            const int c = 1 + r * nSides + (s + 1) % nSides;
            // Counter-clockwise seen from +Y.
            if (r == 0)
                lod.Indices.insert(lod.Indices.end(), {0, c, b});
            else
                lod.Indices.insert(lod.Indices.end(), {b - nSides, c, b, b - nSides, c - nSides, c});
        }
    lod.Extents = {-0.5f, 0.0f, -0.5f, 0.5f, 0.0f, 0.5f};
    lod.OrigExtents = lod.Extents;
    lod.OrigScale = 1.0f;
}

// A burl: an open dome of unit width over the XZ plane, its rim at y = 0 where it meets the bark.
void BurlLevel(CAssets::SMeshLod& lod, int nSides, int nRings)
{
    constexpr float kfPi = 3.14159265f;
    lod.Vertices.clear();
    lod.Indices.clear();
    for (int r = 0; r < nRings; ++r)
        for (int s = 0; s < nSides; ++s)
        {
            const float fPhi = float(r) / float(nRings) * 0.5f * kfPi;
            const float fAngle = float(s) / float(nSides) * 2.0f * kfPi;
            SMeshLodVertex vertex;
            vertex.Normal = SVector3(std::cos(fPhi) * std::cos(fAngle), std::sin(fPhi), std::cos(fPhi) * std::sin(fAngle));
            // Lumpy and flatter than a half sphere.
            const float fLump = 1.0f + 0.08f * std::sin(5.0f * fAngle + 2.0f * fPhi);
            vertex.Position = SVector3(vertex.Normal.x * 0.5f * fLump, vertex.Normal.y * 0.3f * fLump,
                                       vertex.Normal.z * 0.5f * fLump);
            vertex.Binormal = SVector3(0.0f, 1.0f, 0.0f) - vertex.Normal * vertex.Normal.y;
            if (vertex.Binormal.Length() < 1e-4f)
                vertex.Binormal = SVector3(0.0f, 0.0f, 1.0f);
            vertex.Binormal.Normalize();
            vertex.Tangent = vertex.Binormal.Cross(vertex.Normal);
            vertex.TexCoord = {float(s) / float(nSides), float(r) / float(nRings)};
            vertex.LoadedTexCoord = vertex.TexCoord;
            lod.Vertices.push_back(vertex);
        }
    SMeshLodVertex top;
    top.Position = SVector3(0.0f, 0.3f, 0.0f);
    top.Normal = SVector3(0.0f, 1.0f, 0.0f);
    top.Binormal = SVector3(0.0f, 0.0f, 1.0f);
    top.Tangent = SVector3(1.0f, 0.0f, 0.0f);
    top.TexCoord = {0.5f, 1.0f};
    top.LoadedTexCoord = top.TexCoord;
    const int nTop = int(lod.Vertices.size());
    lod.Vertices.push_back(top);
    for (int r = 0; r < nRings; ++r)
        for (int s = 0; s < nSides; ++s)
        {
            const int a = r * nSides + s;
            const int b = r * nSides + (s + 1) % nSides;
            if (r + 1 < nRings)
                lod.Indices.insert(lod.Indices.end(), {a, a + nSides, b, b, a + nSides, b + nSides});
            else
                lod.Indices.insert(lod.Indices.end(), {a, nTop, b});
        }
    lod.Extents = {-0.54f, 0.0f, -0.54f, 0.54f, 0.33f, 0.54f};
    lod.OrigExtents = lod.Extents;
    lod.OrigScale = 1.0f;
}

// A modelled mesh as the material's own, carried in the document, at three levels of detail.
// Children sample the surface of a mesh without anchors.
// A fern frond's rachis ribbon one unit long along +Y, narrowing to its tip, two cells across and
// nRows up; an anchor on each edge of every row but the first two, the right ones on the right side.
void FernFrondLevel(CAssets::SMeshLod& lod, int nRows, float fFoot = 0.03f)
{
    lod = CAssets::SMeshLod();
    for (int r = 0; r <= nRows; ++r)
    {
        const float fY = float(r) / float(nRows);
        const float fHalf = fFoot * (1.0f - 0.8f * fY);
        for (int c = 0; c <= 2; ++c)
        {
            SMeshLodVertex vertex;
            const float fX = fHalf * float(c - 1);
            vertex.Position = SVector3(fX, fY, 0.0f);
            vertex.Normal = SVector3(0.0f, 0.0f, 1.0f);
            vertex.Binormal = SVector3(0.0f, 1.0f, 0.0f);
            vertex.Tangent = SVector3(1.0f, 0.0f, 0.0f);
            vertex.TexCoord = {0.5f * float(c), fY};
            lod.Vertices.push_back(vertex);
            lod.m_vVertexDistances.push_back(vertex.Position.Length());
        }
    }
    for (int r = 0; r < nRows; ++r)
    {
        for (int c = 0; c < 2; ++c)
        {
            const std::int32_t q = r * 3 + c;
            const std::int32_t n = q + 3;
            lod.Indices.insert(lod.Indices.end(), {q, q + 1, n + 1, q, n + 1, n});
            lod.QuadIndices.insert(lod.QuadIndices.end(), {q, q + 1, n + 1, n});
        }
    }
    lod.Extents = {-fFoot, 0.0f, 0.0f, fFoot, 1.0f, 0.0f};
    lod.OrigExtents = lod.Extents;
    for (int r = nRows / 8; r < nRows; ++r)
    {
        for (int c = 0; c < 2; ++c)
        {
            SMeshAnchor anchor;
            anchor.FirstIndex = 6 * (r * 2 + c);
            anchor.Distance = float(r) / float(nRows);
            // On the midline corner of the cell's first triangle, pointing out to its edge corner.
            anchor.BasePoint = c == 0 ? SVector3(0.0f, 1.0f, 0.0f) : SVector3(1.0f, 0.0f, 0.0f);
            anchor.DirectionPoint = c == 0 ? SVector3(1.0f, 0.0f, 0.0f) : SVector3(0.0f, 1.0f, 0.0f);
            anchor.RightSide = c;
            lod.Anchors.push_back(anchor);
        }
    }
}

bool AddModelledMesh(CAssets& assets, int nMaterialId, const char* szMesh)
{
    const std::string strMesh(szMesh);
    if (strMesh == "Fern frond" || strMesh == "Palm frond")
    {
        const int nMeshId = nMaterialId + 100;
        CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh(szMesh, nMeshId)];
        mesh.Embedded = true;
        mesh.m_vLods.resize(3);
        // A coconut frond carries far more leaflets than a fern frond pinnae, on a narrower rachis.
        const bool bPalm = strMesh == "Palm frond";
        const int anRows[3] = {bPalm ? 32 : 16, bPalm ? 16 : 8, bPalm ? 8 : 4};
        for (std::size_t l = 0; l < 3; ++l)
            FernFrondLevel(mesh.m_vLods[l], anRows[l], bPalm ? 0.012f : 0.03f);
        CAssets::LoadMesh(mesh, -1);
        assets.SetCutoutMesh(nMaterialId, nMeshId, false);
        return true;
    }
    if (strMesh == "Mound")
        return AddMoundMesh(assets, nMaterialId);
    if (strMesh == "Moss patch" || strMesh == "Burl")
    {
        const int nMeshId = nMaterialId + 100;
        CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh(szMesh, nMeshId)];
        mesh.Embedded = true;
        mesh.m_vLods.resize(3);
        constexpr int kanSides[3] = {12, 8, 6};
        constexpr int kanRings[3] = {3, 2, 1};
        for (std::size_t l = 0; l < 3; ++l)
        {
            if (strMesh == "Burl")
                BurlLevel(mesh.m_vLods[l], kanSides[l], kanRings[l] + 1);
            else
                PatchLevel(mesh.m_vLods[l], kanSides[l], kanRings[l]);
        }
        CAssets::LoadMesh(mesh, -1);
        assets.SetCutoutMesh(nMaterialId, nMeshId, false);
        return true;
    }
    if (strMesh != "Stump" && strMesh != "Gnarled stump" && strMesh != "Gnarled limb")
    {
        std::fprintf(stderr, "The tool models no mesh '%s'.\n", szMesh);
        return false;
    }
    // Ids of their own, so that every build gives the same files.
    const int nMeshId = nMaterialId + 100;
    CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh(szMesh, nMeshId)];
    mesh.Embedded = true;
    mesh.m_vLods.resize(3);
    constexpr int kanSides[3] = {16, 10, 6};
    constexpr int kanRings[3] = {8, 4, 2};
    const std::vector<float> aafLimbRings[3] = {{-0.04f, 0.02f, 0.08f, 0.2f, 0.35f, 0.5f, 0.65f, 0.8f, 1.0f},
                                                {-0.04f, 0.02f, 0.08f, 0.4f, 0.7f, 1.0f},
                                                {-0.04f, 0.08f, 0.5f, 1.0f}};
    for (std::size_t l = 0; l < 3; ++l)
    {
        if (strMesh == "Gnarled limb")
        {
            LimbLevel(mesh.m_vLods[l], kanSides[l] / 2 + 2, aafLimbRings[l]);
            continue;
        }
        StumpLevel(mesh.m_vLods[l], kanSides[l], kanRings[l]);
        if (strMesh == "Gnarled stump")
            AddStumpAnchors(mesh.m_vLods[l], kanSides[l], kanRings[l]);
    }
    CAssets::LoadMesh(mesh, -1);
    assets.SetCutoutMesh(nMaterialId, nMeshId, false);
    return true;
}

// The painted maps of a material, written into the folder: colour, and where painted, opacity and
// normal, found beside the colour image by their suffixes.
bool AssignTextures(CAssets& assets, CAssets::SMaterial& material, const char* szStem, const QString& strFolder)
{
    const QString strStem = QString::fromLatin1(szStem);
    if (!WriteMaterialTextures(strFolder, strStem))
        return false;
    const std::string strColor = QDir(strFolder).filePath(strStem + ".png").toStdString();
    CAssets::STextureSlot& color = material.Maps[CAssets::SLOT_COLOR];
    if (!CAssets::AssignSiblingTexture(strColor, "", material, CAssets::SLOT_COLOR, true))
        return false;
    color.ColorX = color.ColorY = color.ColorZ = 1.0f;
    // Matt bark, leaves with a little sheen.
    material.Maps[CAssets::SLOT_GLOSS].ColorX = material.TwoSided ? 0.08f : 0.02f;
    CAssets::AssignSiblingTexture(strColor, "_Opacity", material, CAssets::SLOT_OPACITY, true);
    CAssets::AssignSiblingTexture(strColor, "_Normal", material, CAssets::SLOT_NORMAL, true);
    const SMaterialTextures& textures = MaterialTextures(strStem);
    if (!textures.m_aOutlines.empty())
        AddCutoutMesh(assets, material, textures);
    return true;
}

// One row of the generator's material list per recipe material, each added to the library first.
bool ApplyMaterials(CTreeModel& model, CGenerator& generator, const SRecipeGenerator& recipe,
                    const QString& strTextureFolder)
{
    CAssets* pAssets = model.GetAssets();
    ZelProperty* pProperty = generator.FindProperty(recipe.m_szMaterialKey);
    if (pAssets == nullptr || pProperty == nullptr || !pProperty->IsMultiProperty())
    {
        std::fprintf(stderr, "Generator '%s' has no material list '%s'.\n", qPrintable(generator.GetName()),
                     qPrintable(QString::fromUtf16(recipe.m_szMaterialKey)));
        return false;
    }
    bool bAdded = false;
    for (const SRecipeMaterial& material : recipe.m_aMaterials)
    {
        if (pAssets->FindMaterialIndex(material.m_nId) >= 0)
            continue;
        CAssets::SMaterial& added = pAssets->GetMaterials()[pAssets->AddMaterial(material.m_szName, material.m_nId)];
        if (material.m_afSeason.size() >= 4)
            added.SeasonCurve = RecipeCurve(material.m_afSeason);
        else
            added.SeasonCurve.SetPreset(1); // in every season
        added.TwoSided = material.m_bTwoSided;
        CAssets::STextureSlot& color = added.Maps[CAssets::SLOT_COLOR];
        color.ColorX = material.m_afColor[0];
        color.ColorY = material.m_afColor[1];
        color.ColorZ = material.m_afColor[2];
        if (material.m_szTexture != nullptr && !strTextureFolder.isEmpty() &&
            !AssignTextures(*pAssets, added, material.m_szTexture, strTextureFolder))
        {
            std::fprintf(stderr, "The textures of '%s' could not be written.\n", material.m_szName);
            return false;
        }
        if (material.m_szMesh != nullptr && !AddModelledMesh(*pAssets, material.m_nId, material.m_szMesh))
            return false;
        bAdded = true;
    }
    // The rows' choice lists must offer the new materials, or the next refresh turns them to "None".
    if (bAdded)
        model.OnMaterialListChanged(true, true, true);
    auto* pRows = static_cast<ZelMultiProperty*>(pProperty);
    while (pRows->GetRowCount() > 0)
        pRows->RemoveRow(pRows->GetRowCount() - 1);
    for (const SRecipeMaterial& material : recipe.m_aMaterials)
    {
        const int nRow = pRows->GetRowCount();
        const std::vector<ZelProperty*> apRow =
            pRows->AddRow() != nullptr ? pRows->GetRow(nRow) : std::vector<ZelProperty*>();
        if (apRow.empty())
        {
            std::fprintf(stderr, "The material list '%s' of '%s' takes no row.\n",
                         qPrintable(QString::fromUtf16(recipe.m_szMaterialKey)), qPrintable(generator.GetName()));
            return false;
        }
        apRow[0]->SetInt(material.m_nId);
        // Rows that lead with the geometry (a zone's meshes) take the modelled mesh there.
        const bool bGeometryFirst = material.m_szMesh != nullptr && apRow.size() >= 2 && apRow[1] != nullptr &&
                                    apRow[0]->GetName().endsWith(QLatin1String(":Geometry"));
        if (bGeometryFirst)
        {
            apRow[0]->SetInt(material.m_nId + 100);
            apRow[1]->SetInt(material.m_nId);
        }
        // Leaf types that place a mesh take the material's own cutout.
        if (!bGeometryFirst && material.m_szTexture != nullptr && apRow.size() >= 3 && apRow[1] != nullptr &&
            !apRow[1]->IsSplineProperty() && apRow[1]->GetType() == PT_INTEGER)
            apRow[1]->SetInt(CAssets::c_nCutoutMain);
        // Mesh-placing rows name the material's modelled mesh.
        if (!bGeometryFirst && material.m_szMesh != nullptr && apRow.size() >= 2 && apRow[1] != nullptr &&
            !apRow[1]->IsSplineProperty() && apRow[1]->GetType() == PT_INTEGER)
            apRow[1]->SetInt(CAssets::c_nCutoutMain);
        // The weight is the row's curve.
        for (ZelProperty* pChild : apRow)
        {
            if (pChild != nullptr && pChild->IsSplineProperty())
            {
                static_cast<CSplineProperty*>(pChild)->SetValue(1.0f);
                break;
            }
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
    // The limb that replaces a converted stretch of a modelled mesh: one branch from the stitch,
    // whose band joins it to the mesh on the mesh's own maps. Its start angle of 90 degrees carries
    // on along the stitch's axis, which is the converted limb's; at 0 it would leave sideways.
    const SBranchLevel inPlace{.m_fLength = 4, .m_fRadius = 0.3f, .m_fRadiusOfParent = 0, .m_fStartAngle = 0.5f,
                               .m_nRadial = 8, .m_nLength = 8};
    const SRecipeGenerator stitch = Generator("Stitch", -1, "Stitch", MODE_ABSOLUTE,
                                              {Set(u"Generation:Absolute:Number", 1.0f, 0.0f),
                                               Set(u"Settings:Style", 1.0f, -1.0f),
                                               Set(u"Band Region:Geometry:UV style", 1.0f, -1.0f)});
    // A sketch's forces bend its strokes along their length by the droop drawn; turning the
    // start towards them would hang a trunk with the least droop upside down.
    // A sketch is drawn in the pad's units, a trunk some 50 to 100 of them tall: a trunk as thin as
    // the others' would leave its branches thinner than their kill ratio allows.
    SBranchLevel sketchedTrunk = trunk;
    sketchedTrunk.m_fRadius = 1.5f;
    const auto sketched = [](SRecipeGenerator generator) {
        generator.m_aSettings.push_back(Set(u"Forces:Align:Amount", 0.0f, -1.0f));
        return generator;
    };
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
        Internal("internal_templates/convert_in_place.avt", {stitch, Branches(0, "Branch", inPlace)}),
        Internal("app_data/sketch/trunk.avt", {sketched(Branches(-1, "Trunk", sketchedTrunk))}),
        Internal("app_data/sketch/branch.avt", {sketched(Branches(-1, "Branches", branch))}),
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
    // A game's characters and cameras bump into the trunk, not the crown.
    auto WithTrunkCollision = [](SInstalledFile file, float fHeight, float fRadius)
    {
        file.m_aCollisionCapsules.push_back({0.0f, 0.0f, fRadius, 0.0f, 0.0f, fHeight, fRadius});
        return file;
    };
    // A game draws the tree farther away with fewer branches and leaves: each level keeps the
    // curve's value squared of them, the last about a fifth.
    auto WithLods = [](SInstalledFile file, float fCount)
    {
        auto Keep = [](const char16_t* szKey, float fLast)
        {
            SRecipeSetting setting = Set(szKey, 1.0f, -1.0f);
            setting.m_afProfile = {0.0f, 1.0f, 1.0f, fLast};
            return setting;
        };
        std::vector<SRecipeSetting>& aTree = file.m_plant.m_aTreeSettings;
        aTree.push_back(Set(u"Dynamic LOD:Enabled", 1.0f, -1.0f));
        aTree.push_back(Set(u"Dynamic LOD:Number", fCount, -1.0f));
        aTree.push_back(Keep(u"Dynamic LOD:Branches", 0.5f));
        aTree.push_back(Keep(u"Dynamic LOD:Decorations", 0.5f));
        aTree.push_back(Keep(u"Dynamic LOD:Leaves", 0.45f));
        aTree.push_back(Keep(u"Dynamic LOD:Fronds", 0.45f));
        return file;
    };
    auto WithPoints = [](SInstalledFile file, std::function<bool(CTreeModel&)> fnPlace)
    {
        file.m_fnAfterCompute = std::move(fnPlace);
        return file;
    };
    // Names are unique across the folders: the command line finds a sample by name alone.
    return {
        WithLods(WithTrunkCollision(WithWind(File("samples/Games/Linden.avp", Linden(), "Linden",
                                                  "A broad-leaved tree for real-time use, its leaves on cards."),
                                             aGamesWind),
                                    4.0f, 0.45f),
                 3.0f),
        WithLods(WithTrunkCollision(WithWind(File("samples/Games/Spruce.avp", Spruce(), "Spruce",
                                                  "A conifer for real-time use."),
                                             aGamesWind),
                                    3.0f, 0.4f),
                 3.0f),
        // Characters walk through grass: it has levels but nothing to bump into.
        WithLods(WithWind(File("samples/Games/Meadow_grass.avp", Grass(0.6f), "Meadow grass",
                               "A clump of grass for real-time use."),
                          aGamesWind),
                 2.0f),
        WithWind(File("samples/VFX/Oak.avp", Oak(), "Oak",
                      "A densely detailed broad-leaved tree for offline rendering, its leaves batched and "
                      "turning through the seasons."),
                 aVfxWind),
        WithWind(File("samples/VFX/Coconut_palm.avp", CoconutPalm(), "Coconut palm", "A palm for offline rendering."),
                 aVfxWind),
        WithWind(File("samples/VFX/Fern.avp", Fern(), "Fern",
                      "Arching stalks, each the rachis of a frond whose mesh carries its pinnae on its anchors."),
                 aVfxWind),
        File("samples/Learning/Hazel.avp", Shrub(1.0f), "Hazel",
             "Stems from the ground carry twigs, and the twigs carry leaf meshes."),
        File("samples/Learning/Pollard_willow.avp", PollardWillow(), "Pollard willow",
             "Caps close the cut ends of the trunk and its knuckles; shoots grow from the knuckles."),
        File("samples/Learning/Smooth_willow.avp", SmoothWillow(), "Smooth willow",
             "The pollard willow's trunk, knuckles and caps as one smooth subdivision surface; a cage "
             "of their own smooths three suckers at its foot."),
        File("samples/Learning/Bare_tree.avp", WithoutLast(BroadleafTree(0.8f)), "Bare tree",
             "Three branch levels without leaves: trunk, limbs and branches."),
        // Wind, so that the stump's hidden spines have some to lend it.
        WithPoints(WithWind(File("samples/Learning/Stump_shoots.avp", MeshStump(), "Stump shoots",
                                 "A modelled stump placed as a branch mesh; shoots and limbs grow from its mesh's "
                                 "anchors, the limbs welded onto it, and shoots from points sampled over the limbs' "
                                 "surface; stitches join procedural limbs onto the limbs' ends, wrapped in their bark, "
                                 "and a leader onto the stump's top through a band; hidden spines lend it their "
                                 "wind."),
                            aVfxWind),
                   PlaceStumpStitches),
        File("samples/Learning/Placement_points.avp", PlacementPoints(), "Placement points",
             "Bases mark a modelled stump's upper anchors and shoots grow from its lower ones; a reference, a "
             "blank and a target stand on its anchors too."),
        File("samples/Learning/Ground_zones.avp", GroundZones(), "Ground zones",
             "Grass grows from a ground zone; a second zone lays out a mound, and a mask keeps the stems "
             "on its upper half."),
        WithPoints(File("samples/Learning/Stump_converter.avp", ConverterStump(), "Stump converter",
                        "A mesh converter on a modelled stump: its points mark a stretch of the trunk that it "
                        "unwraps into a tileable region, ready to be baked and converted into a branch or a "
                        "trunk."),
                   PlaceConverterPoints),
    };
}

std::vector<CGenerator*> BuildRecipe(CTreeModel& model, const SPlantRecipe& plant, int nFirstSeed,
                                     const QString& strTextureFolder)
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
        if (recipe.m_szMaterialKey != nullptr && !ApplyMaterials(model, *pGenerator, recipe, strTextureFolder))
            return {};
        if (recipe.m_szSecondMaterialKey != nullptr)
        {
            SRecipeGenerator second = recipe;
            second.m_szMaterialKey = recipe.m_szSecondMaterialKey;
            second.m_aMaterials = recipe.m_aSecondMaterials;
            if (!ApplyMaterials(model, *pGenerator, second, strTextureFolder))
                return {};
        }
        for (const SRecipeMask& mask : recipe.m_aMasks)
        {
            CAssets* pAssets = model.GetAssets();
            if (pAssets == nullptr)
                return {};
            if (pAssets->FindMaskIndex(mask.m_nId) < 0)
            {
                CAssets::SMask& added = pAssets->GetMasks()[pAssets->AddMask(mask.m_szName, mask.m_nId)];
                added.Fuzziness = mask.m_fFuzziness;
                if (mask.m_bTexCoords)
                {
                    added.Type = 1;
                    added.MinV = mask.m_fMinElevation;
                    added.MaxV = mask.m_fMaxElevation;
                }
                else
                {
                    added.MinElevation = mask.m_fMinElevation;
                    added.MaxElevation = mask.m_fMaxElevation;
                }
            }
            pGenerator->DropMask(mask.m_nId);
        }
        if (recipe.m_bHandDrawn)
            pGenerator->SetHandDrawn(true);
        apGenerators.push_back(pGenerator);
    }
    return apGenerators;
}
