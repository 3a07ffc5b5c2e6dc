#pragma once

#include <QString>

#include <array>
#include <functional>
#include <vector>

class CGenerator;
class CTreeModel;

// One setting of a generator by property key. The number goes to spline, real, integer and Boolean
// properties alike; a spline property may also take a variance, a profile curve along the node
// and a curve along its parent (points x0, y0, x1, y1, ...; empty keeps the type's curve).
struct SRecipeSetting
{
    const char16_t* m_szKey = nullptr;
    float m_fValue = 0.0f;
    float m_fVariance = -1.0f; // below 0 keeps the type's variance
    std::vector<float> m_afProfile;
    std::vector<float> m_afAlongParent;
};

// A material of the model's library, weighed over the season cycle (0 spring to 1 winter) by a
// curve of points x0, y0, x1, y1, ...; no points: the same in every season. With a texture stem
// its maps are painted beside the file (see InstalledDataTextures.h) and, for leaves, the outline
// of the picture becomes the material's cutout mesh; the colour is then what pictures without
// the texture show.
struct SRecipeMaterial
{
    int m_nId = 0;
    const char* m_szName = "";
    float m_afColor[3] = {0.8f, 0.8f, 0.8f};
    bool m_bTwoSided = false;
    std::vector<float> m_afSeason;
    const char* m_szTexture = nullptr;
    // A mesh the tool models for the material ("Stump"), which mesh-placing rows then name
    // through the material; none: the material has no mesh of its own.
    const char* m_szMesh = nullptr;
};

// A mask of the model's library that a generator's nodes must pass where they are placed: a band
// of heights relative to the surface they grow on (0 its lowest, 1 its highest), or for a texture
// coordinate mask a band of v.
struct SRecipeMask
{
    int m_nId = 0;
    const char* m_szName = "";
    float m_fMinElevation = 0.0f;
    float m_fMaxElevation = 1.0f;
    float m_fFuzziness = 0.0f;
    bool m_bTexCoords = false;
};

// One generator: its node type by type key, its parent (an earlier generator of the same recipe by
// index, -1 for the tree generator), its name, its generation mode (-1 keeps the default) and
// its settings.
struct SRecipeGenerator
{
    QString m_strTypeKey;
    int m_nParent = -1;
    QString m_strName;
    int m_nMode = -1;
    std::vector<SRecipeSetting> m_aSettings;
    bool m_bHandDrawn = false;
    // The materials of its nodes: one row each of this material list, naming materials that the
    // recipe adds to the model's library when they are missing; nodes draw among the rows by their
    // season weights. The first is the generator's colour in pictures. No key: the type's default.
    const char16_t* m_szMaterialKey = nullptr;
    std::vector<SRecipeMaterial> m_aMaterials;
    // A second material list of the generator (a knot's core beside its inner ring); no key: none.
    const char16_t* m_szSecondMaterialKey = nullptr;
    std::vector<SRecipeMaterial> m_aSecondMaterials;
    // Masks its nodes must pass, added to the library when missing.
    std::vector<SRecipeMask> m_aMasks;
};

using GeneratorRecipe = std::vector<SRecipeGenerator>;

// A plant: the settings of the tree generator (its disc) and the generators below it.
struct SPlantRecipe
{
    std::vector<SRecipeSetting> m_aTreeSettings;
    GeneratorRecipe m_aGenerators;
};

// A file of the installed data: its path below the data root, the generators it holds and, for
// models and templates offered to the user, a name and a description.
struct SInstalledFile
{
    QString m_strPath;
    SPlantRecipe m_plant;
    QString m_strNames;
    QString m_strDescription;
    // Settings of the model's wind object (models only).
    std::vector<SRecipeSetting> m_aWindSettings;
    // Materials get their painted maps beside the file; the program's own graphs stay plain.
    bool m_bTextured = true;
    // Collision capsules of the model (models only): start x, y, z, end x, y, z and radius.
    std::vector<std::array<float, 7>> m_aCollisionCapsules;
    // Node settings that need the computed tree (models only); the model computes again after them.
    std::function<bool(CTreeModel&)> m_fnAfterCompute;
};

// Generation modes by their place in "Generation:Mode".
enum ERecipeMode
{
    MODE_CLASSIC = 0,
    MODE_PROPORTIONAL = 1,
    MODE_ABSOLUTE = 3,
    MODE_PHYLLOTAXY = 5,
    MODE_INTERVAL = 6,
};

// The small generator graphs the program loads by name (".avt" files).
std::vector<SInstalledFile> InternalTemplateFiles();
// The new-tree models of the launch screen, the generator templates of the add-geometry picker
// and the sample models.
std::vector<SInstalledFile> TreeTemplateFiles();
std::vector<SInstalledFile> GeneratorTemplateFiles();
std::vector<SInstalledFile> SampleFiles();

// Fixes every seed of the generator, counting up from nFirstSeed.
void SetRecipeSeeds(CGenerator& generator, int nFirstSeed);

// Applies the settings to the model's wind object; false after printing a key it lacks.
bool ApplyWindSettings(CTreeModel& model, const std::vector<SRecipeSetting>& aSettings);

// Sets up the model's tree generator and adds the recipe's generators below it, with fixed seeds
// counting up from nFirstSeed. Materials with a texture get their maps written into
// strTextureFolder and named by absolute path (the document saves them relative to itself); an
// empty folder leaves every material plainly coloured. Returns the new generators in recipe order,
// or an empty list after printing what was missing (a node type this build lacks, a property key
// the type does not have, a texture that could not be written).
std::vector<CGenerator*> BuildRecipe(CTreeModel& model, const SPlantRecipe& recipe, int nFirstSeed,
                                     const QString& strTextureFolder);
