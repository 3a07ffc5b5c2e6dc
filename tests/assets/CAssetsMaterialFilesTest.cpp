/*
 * Checks how CAssets finds texture files lying beside an image and fills a material's slots from
 * them by name suffix. AssignSiblingTexture is tested for one suffix and slot at a time,
 * AssignTexturesBySuffix for the whole set of suffixes. The files are empty, so the results rest
 * on file names alone, and no OpenGL context is set up. AssignTexturesBySuffix returns a material
 * ID, which the tests turn into an index with FindMaterialIndex before they read GetMaterials. One
 * test passes an owner and creates an app that count notices; the other libraries are built with a
 * null owner.
 */
#include "assets/CAssets.h"

#include "assets/CAssetsOwner.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

namespace
{
// Counts a material list notice only when both of its first two flags are set. A notice with just
// one of them leaves the count alone, so a test that expects 1 also checks the flags. The third
// flag is ignored.
class CListCountingOwner : public CAssetsOwner
{
public:
    void OnMaterialListChanged(bool bGenerators, bool bRoot, bool) override
    {
        if (bGenerators && bRoot)
            ++m_nListChanges;
    }
    int m_nListChanges = 0;
};

// Replaces the pane attachment with a counter, so a test can tell how often the library asked for
// it.
class CPaneAttachingApp : public CCaptureConsoleApp
{
public:
    void AttachPanesToActiveModel() override { ++m_nAttaches; }
    int m_nAttaches = 0;
};

// A folder of empty files; only their names matter.
class CTextureFolder
{
public:
    // Opening for writing creates the file, and the QFile destructor closes it at the end of each
    // pass. EXPECT is used because the ASSERT macros return from the function, which a constructor
    // does not allow.
    explicit CTextureFolder(std::initializer_list<const char*> names)
    {
        for (const char* pName : names)
        {
            QFile file(m_dir.filePath(QString::fromUtf8(pName)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    // Builds the path without looking at the disk, so it also serves for names that were not
    // created, such as "missing.png".
    std::string Path(const char* pName) const { return m_dir.filePath(QString::fromUtf8(pName)).toStdString(); }

private:
    // Deletes the folder and its files on destruction, so a CTextureFolder has to live as long as
    // the lookups that use its paths.
    QTemporaryDir m_dir;
};
} // namespace

TEST(CAssetsMaterialFiles, SiblingPathPutsSuffixBeforeExtension)
{
    // "bark_AO" has no dot on purpose: the candidate for "bark" is "bark_AO.", so this near miss
    // must not be taken. "leaf_AO." is the file that the same rule does find.
    const CTextureFolder folder({"bark.png", "bark_NRM.png", "bark_AO", "leaf.", "leaf_AO."});
    CAssets::SMaterial material;
    struct SCase
    {
        const char* m_pImage;
        const char* m_pSuffix;
        bool m_bExists;
        // Null where no file is expected; the slot then has to keep the name it had.
        const char* m_pAssigned;
    };
    const SCase aCases[] = {
        {"bark.png", "_NRM", true, "bark_NRM.png"},
        {"bark.png", "_Normal", false, nullptr},
        // The suffix goes before the extension, never after it.
        {"bark.png", "_AO", false, nullptr},
        // Without an extension the candidate ends in ".".
        {"leaf", "_AO", true, "leaf_AO."},
        {"bark", "_AO", false, nullptr},
        // Without a suffix the candidate is the image itself.
        {"bark.png", "", true, "bark.png"},
        {"missing.png", "", false, nullptr},
    };
    // The material is shared by all cases, so the name and the reload flag are set back at the
    // start of each one. Otherwise a hit in one case would hide a miss in the next.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.m_pImage) + " " + c.m_pSuffix);
        CAssets::STextureSlot& slot = material.Maps[CAssets::SLOT_AO];
        slot.TexFilename = "before";
        slot.m_bReload = false;
        const std::string strImage = folder.Path(c.m_pImage);
        // With false as the last argument the call only answers whether the candidate exists. The
        // slot must come out unchanged even when the answer is true.
        EXPECT_EQ(CAssets::AssignSiblingTexture(strImage, c.m_pSuffix, material, CAssets::SLOT_AO, false),
                  c.m_bExists);
        EXPECT_EQ(slot.TexFilename, "before");
        EXPECT_FALSE(slot.m_bReload);
        // The same question with true also stores the path and asks for a reload, but only on a
        // hit. For "bark.png" and "_NRM" the slot gets "bark_NRM.png"; for "_Normal" it still says
        // "before" and the flag stays false.
        EXPECT_EQ(CAssets::AssignSiblingTexture(strImage, c.m_pSuffix, material, CAssets::SLOT_AO, true),
                  c.m_bExists);
        EXPECT_EQ(slot.TexFilename, c.m_pAssigned ? folder.Path(c.m_pAssigned) : std::string("before"));
        EXPECT_EQ(slot.m_bReload, c.m_bExists);
    }
}

TEST(CAssetsMaterialFiles, SiblingLeavesTheSlotsOtherFields)
{
    const CTextureFolder folder({"bark.png", "bark_Opacity.png"});
    CAssets::SMaterial material;
    CAssets::STextureSlot& slot = material.Maps[CAssets::SLOT_OPACITY];
    // These fields are set before the call so that an assignment which rebuilt the whole slot,
    // instead of writing the name into it, would show.
    slot.TexInvert = true;
    slot.ColorX = 0.3f;
    slot.TexSource = 4;
    // Fatal on a miss: without an assignment the checks below would hold without proving anything.
    ASSERT_TRUE(
        CAssets::AssignSiblingTexture(folder.Path("bark.png"), "_Opacity", material, CAssets::SLOT_OPACITY, true));
    EXPECT_TRUE(slot.TexInvert);
    EXPECT_EQ(slot.ColorX, 0.3f);
    EXPECT_EQ(slot.TexSource, 4);
}

TEST(CAssetsMaterialFiles, ADotInAFolderIsNoExtension)
{
    QTemporaryDir dir;
    // The last dot of the path ".../v1.2/bark" is in the folder's name. A search over the whole
    // path would give ".../v1_AO.2/bark"; looking at the file name alone gives
    // ".../v1.2/bark_AO.", which is the file created below.
    ASSERT_TRUE(QDir(dir.path()).mkdir("v1.2"));
    const QString strFolder = dir.filePath("v1.2");
    for (const char* pName : {"bark", "bark_AO."})
    {
        QFile file(strFolder + "/" + pName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    CAssets::SMaterial material;
    const std::string strImage = (strFolder + "/bark").toStdString();
    EXPECT_TRUE(CAssets::AssignSiblingTexture(strImage, "_AO", material, CAssets::SLOT_AO, true));
    EXPECT_EQ(material.Maps[CAssets::SLOT_AO].TexFilename, strImage + "_AO.");
}

TEST(CAssetsMaterialFiles, SuffixesFillTheirSlots)
{
    struct SCase
    {
        const char* m_pSibling;
        bool m_bVertexDisplacement;
        int m_nSlot;
    };
    // Several suffixes share a slot, so each is tried alone here. Height is the one slot whose
    // suffix depends on the flag: "_Height" goes with false, "_VertexDisplacement" with true.
    const SCase aCases[] = {
        {"bark_Opacity.png", false, CAssets::SLOT_OPACITY},
        {"bark_NRM.png", false, CAssets::SLOT_NORMAL},
        {"bark_Normal.png", false, CAssets::SLOT_NORMAL},
        {"bark_AO.png", false, CAssets::SLOT_AO},
        {"bark_AmbientOcclusion.png", false, CAssets::SLOT_AO},
        {"bark_Subsurface.png", false, CAssets::SLOT_SUBSURFACE_COLOR},
        {"bark_SubsurfaceColor.png", false, CAssets::SLOT_SUBSURFACE_COLOR},
        {"bark_SubsurfaceAmount.png", false, CAssets::SLOT_SUBSURFACE_AMOUNT},
        {"bark_Height.png", false, CAssets::SLOT_HEIGHT},
        {"bark_VertexDisplacement.png", true, CAssets::SLOT_HEIGHT},
        {"bark_Roughness.png", false, CAssets::SLOT_GLOSS},
        {"bark_Gloss.png", false, CAssets::SLOT_GLOSS},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pSibling);
        // Only the image and one sibling exist in each case, so a file name in any third slot
        // means that a suffix went to the wrong place.
        const CTextureFolder folder({"bark.png", c.m_pSibling});
        CAssets assets(nullptr);
        const int nId = assets.AssignTexturesBySuffix(folder.Path("bark.png"), c.m_bVertexDisplacement);
        const int nIndex = assets.FindMaterialIndex(nId);
        // The index is used for element access right below, so a material that was not found has
        // to end the test here.
        ASSERT_GE(nIndex, 0);
        const CAssets::SMaterial& material = assets.GetMaterials()[nIndex];
        EXPECT_EQ(material.Name, "bark");
        for (int nSlot = 0; nSlot < CAssets::c_nTextureSlots; ++nSlot)
        {
            SCOPED_TRACE(nSlot);
            // Stays empty for slots that neither the image nor the sibling belongs to, which makes
            // the loop check the empty slots as well.
            std::string strExpected;
            if (nSlot == CAssets::SLOT_COLOR)
                strExpected = folder.Path("bark.png");
            else if (nSlot == c.m_nSlot)
                strExpected = folder.Path(c.m_pSibling);
            EXPECT_EQ(material.Maps[nSlot].TexFilename, strExpected);
        }
    }
}

TEST(CAssetsMaterialFiles, HeightSuffixFollowsTheDisplacementFlag)
{
    const CTextureFolder folder({"bark.png", "bark_Height.png"});
    CAssets assets(nullptr);
    // The flag is true but only the "_Height" file exists, so nothing may be put in the height
    // slot.
    const int nId = assets.AssignTexturesBySuffix(folder.Path("bark.png"), true);
    const CAssets::SMaterial& material = assets.GetMaterials()[assets.FindMaterialIndex(nId)];
    EXPECT_TRUE(material.Maps[CAssets::SLOT_HEIGHT].TexFilename.empty());
    // Untouched: a new material's height factor.
    EXPECT_EQ(material.Maps[CAssets::SLOT_HEIGHT].ColorX, CAssets::SMaterial().Maps[CAssets::SLOT_HEIGHT].ColorX);
}

TEST(CAssetsMaterialFiles, FoundScalarFilesGetFullFactor)
{
    const CTextureFolder folder(
        {"bark.png", "bark_Height.png", "bark_Roughness.png", "bark_SubsurfaceAmount.png", "bark_AO.png"});
    CAssets assets(nullptr);
    const int nId = assets.AssignTexturesBySuffix(folder.Path("bark.png"), false);
    const CAssets::SMaterial& material = assets.GetMaterials()[assets.FindMaterialIndex(nId)];
    for (int nSlot : {int(CAssets::SLOT_HEIGHT), int(CAssets::SLOT_GLOSS), int(CAssets::SLOT_SUBSURFACE_AMOUNT)})
    {
        SCOPED_TRACE(nSlot);
        const CAssets::STextureSlot& slot = material.Maps[nSlot];
        // A single-value map takes its strength from the first component, so a found file sets it
        // to 1 and the other two to 0, whatever a new material starts with.
        EXPECT_EQ(slot.ColorX, 1.0f);
        EXPECT_EQ(slot.ColorY, 0.0f);
        EXPECT_EQ(slot.ColorZ, 0.0f);
    }
    // Roughness is the opposite of gloss, so a "_Roughness" file placed in the gloss slot has to
    // be marked as inverted.
    EXPECT_TRUE(material.Maps[CAssets::SLOT_GLOSS].TexInvert);
    // AO keeps the colour of a new material.
    EXPECT_EQ(material.Maps[CAssets::SLOT_AO].ColorY, 1.0f);
}

TEST(CAssetsMaterialFiles, LaterSuffixOfASlotWins)
{
    struct SCase
    {
        const char* m_pFirst;
        const char* m_pSecond;
        int m_nSlot;
    };
    // Both files of a row exist, and the second must win. The rows fix the order in which the
    // suffixes are applied: changing it would change which file existing folders yield.
    const SCase aCases[] = {
        {"bark_NRM.png", "bark_Normal.png", CAssets::SLOT_NORMAL},
        {"bark_AO.png", "bark_AmbientOcclusion.png", CAssets::SLOT_AO},
        {"bark_Subsurface.png", "bark_SubsurfaceColor.png", CAssets::SLOT_SUBSURFACE_COLOR},
        {"bark_Roughness.png", "bark_Gloss.png", CAssets::SLOT_GLOSS},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pSecond);
        const CTextureFolder folder({"bark.png", c.m_pFirst, c.m_pSecond});
        CAssets assets(nullptr);
        const int nId = assets.AssignTexturesBySuffix(folder.Path("bark.png"), false);
        const CAssets::SMaterial& material = assets.GetMaterials()[assets.FindMaterialIndex(nId)];
        EXPECT_EQ(material.Maps[c.m_nSlot].TexFilename, folder.Path(c.m_pSecond));
    }
}

TEST(CAssetsMaterialFiles, GlossAfterRoughnessIsNotInverted)
{
    const CTextureFolder folder({"bark.png", "bark_Roughness.png", "bark_Gloss.png"});
    CAssets assets(nullptr);
    const int nId = assets.AssignTexturesBySuffix(folder.Path("bark.png"), false);
    const CAssets::SMaterial& material = assets.GetMaterials()[assets.FindMaterialIndex(nId)];
    // Name and inversion have to come from the same file. "_Roughness" alone leaves the slot
    // inverted, so when "_Gloss" replaces it the flag must be cleared along with the name.
    EXPECT_EQ(material.Maps[CAssets::SLOT_GLOSS].TexFilename, folder.Path("bark_Gloss.png"));
    EXPECT_FALSE(material.Maps[CAssets::SLOT_GLOSS].TexInvert);
}

TEST(CAssetsMaterialFiles, NewMaterialIsAnnounced)
{
    // Two dots and a space: only the last extension, ".jpg", is cut off, which leaves "Oak
    // Bark.v2" as the material's name.
    const CTextureFolder folder({"Oak Bark.v2.jpg"});
    // Declared before the owner and the library, so it is destroyed after them.
    CPaneAttachingApp app;
    CListCountingOwner owner;
    CAssets assets(&owner);
    EXPECT_FALSE(assets.IsContentLoaded());
    const int nId = assets.AssignTexturesBySuffix(folder.Path("Oak Bark.v2.jpg"), false);
    EXPECT_NE(nId, -1);
    EXPECT_TRUE(assets.IsContentLoaded());
    EXPECT_EQ(assets.GetMaterialName(nId), "Oak Bark.v2");
    // One call makes one notice and one pane attachment, not one for each slot that is looked at.
    EXPECT_EQ(owner.m_nListChanges, 1);
    EXPECT_EQ(app.m_nAttaches, 1);
}

TEST(CAssetsMaterialFiles, MaterialNameTakesEitherSeparator)
{
    CAssets assets(nullptr);
    // The name starts after the last backslash and ends before ".tga", on platforms where a
    // backslash is no separator too.
    const int nId = assets.AssignTexturesBySuffix("C:\\textures\\leaf.tga", false);
    EXPECT_EQ(assets.GetMaterialName(nId), "leaf");
    // A missing image still makes the material, without files.
    const CAssets::SMaterial& material = assets.GetMaterials()[assets.FindMaterialIndex(nId)];
    EXPECT_TRUE(material.Maps[CAssets::SLOT_COLOR].TexFilename.empty());
}

TEST(CAssetsMaterialFiles, EverySuffixOfTheTableAndNoOther)
{
    // Every sibling at once, with names close to the suffixes that fill nothing.
    const CTextureFolder folder({"bark.png", "bark_Opacity.png", "bark_NRM.png", "bark_Normal.png", "bark_AO.png",
                                 "bark_AmbientOcclusion.png", "bark_Subsurface.png", "bark_SubsurfaceColor.png",
                                 "bark_SubsurfaceAmount.png", "bark_Height.png", "bark_VertexDisplacement.png",
                                 "bark_Roughness.png", "bark_Gloss.png", "bark_nrm.png", "bark_Normals.png",
                                 "bark_Specular.png", "bark_Metallic.png", "bark_Custom.png", "bark_Custom2.png",
                                 "bark_Color.png", "bark_Opacity.jpg"});
    // The same files are used for both flag values; only the height slot's expected file differs
    // between the passes.
    for (bool bVertexDisplacement : {false, true})
    {
        SCOPED_TRACE(bVertexDisplacement);
        CAssets assets(nullptr);
        const int nId = assets.AssignTexturesBySuffix(folder.Path("bark.png"), bVertexDisplacement);
        const CAssets::SMaterial& material = assets.GetMaterials()[assets.FindMaterialIndex(nId)];
        // Indexed by slot number, so the order of the entries matters. Null marks a slot that no
        // suffix fills: 4, 5, 10 and 11. Where two suffixes share a slot, the later one's file is
        // listed, such as "bark_Normal.png" over "bark_NRM.png".
        const char* apExpected[CAssets::c_nTextureSlots] = {
            "bark.png",
            "bark_Opacity.png",
            "bark_Normal.png",
            "bark_Gloss.png",
            nullptr,
            nullptr,
            "bark_SubsurfaceColor.png",
            "bark_SubsurfaceAmount.png",
            "bark_AmbientOcclusion.png",
            bVertexDisplacement ? "bark_VertexDisplacement.png" : "bark_Height.png",
            nullptr,
            nullptr,
        };
        for (int nSlot = 0; nSlot < CAssets::c_nTextureSlots; ++nSlot)
        {
            SCOPED_TRACE(nSlot);
            const CAssets::STextureSlot& slot = material.Maps[size_t(nSlot)];
            EXPECT_EQ(slot.TexFilename, apExpected[nSlot] ? folder.Path(apExpected[nSlot]) : std::string());
        }
        // The "_Roughness" file is present as well, but "_Gloss" was applied after it.
        EXPECT_FALSE(material.Maps[CAssets::SLOT_GLOSS].TexInvert);
        // Height, gloss and subsurface amount take their full factor; the others keep a new
        // material's colours.
        const CAssets::SMaterial fresh;
        for (int nSlot = 0; nSlot < CAssets::c_nTextureSlots; ++nSlot)
        {
            SCOPED_TRACE(nSlot);
            // For the height slot this expects (1, 0, 0); for the normal slot, which also got a
            // file, it expects the three values of the fresh material.
            const bool bFull =
                nSlot == CAssets::SLOT_HEIGHT || nSlot == CAssets::SLOT_GLOSS || nSlot == CAssets::SLOT_SUBSURFACE_AMOUNT;
            const CAssets::STextureSlot& slot = material.Maps[size_t(nSlot)];
            const CAssets::STextureSlot& expected = fresh.Maps[size_t(nSlot)];
            EXPECT_EQ(slot.ColorX, bFull ? 1.0f : expected.ColorX);
            EXPECT_EQ(slot.ColorY, bFull ? 0.0f : expected.ColorY);
            EXPECT_EQ(slot.ColorZ, bFull ? 0.0f : expected.ColorZ);
        }
    }
}
