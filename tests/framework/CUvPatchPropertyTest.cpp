/*
 * Checks CUvPatchProperty: its defaults, the editor name made from the chosen area and V setting,
 * the real value that flips on a change, and the XML round trip. Tests create a console
 * application and a container, add a property through AddUvPatch and read the result back through
 * its getters. Area names come from a source function shared by the whole class, so
 * CScopedAreaNames sets that function together with g_pGenerator and clears both at the end of its
 * scope. A test that needs area names must hold such an object while it reads the editor name.
 */
#include "framework/CUvPatchProperty.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelPropertyContainer.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Smallest concrete container, which counts its Update calls so that a test can tell how often a
// change has reached it.
class CUvPatchContainer : public ZelPropertyContainer
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestContainer"); }
    void Update() override { ++m_nUpdates; }

    // Runs from construction on, so a test that expects an exact count sets it back to 0 first.
    int m_nUpdates = 0;
};

// The property gets the container as its owner and is also added to it. The tests never delete the
// returned pointer and use it only while the container lives.
CUvPatchProperty* AddUvPatch(ZelPropertyContainer& container, const QString& strName)
{
    auto* pPatch = new CUvPatchProperty(strName, &container);
    container.AddProperty(pPatch);
    return pPatch;
}

// Stands in for a generator's asset library: material 7 has two areas, and only the container
// registered as generator has a library.
const ZelPropertyContainer* g_pGenerator = nullptr;

// The result and the list say different things: false means the owner has no library, while true
// with an untouched list means the library lacks the material. Material 3 on the generator gives
// true and no names.
bool TestAreaNames(ZelPropertyContainer* pOwner, int nMaterialId, QStringList& astrNames)
{
    // The null test is needed because g_pGenerator is itself null outside a CScopedAreaNames, so a
    // null owner would otherwise compare equal to it.
    if (pOwner == nullptr || pOwner != g_pGenerator)
        return false;
    if (nMaterialId == 7)
        astrNames = {QStringLiteral("Bark"), QStringLiteral("Knot")};
    return true;
}

// Installs the stand-in for one test and removes it again.
class CScopedAreaNames
{
public:
    // Keeps only the address, so the container has to outlive this object. Declaring the container
    // first ensures that.
    explicit CScopedAreaNames(const ZelPropertyContainer* pGenerator)
    {
        g_pGenerator = pGenerator;
        CUvPatchProperty::SetUvAreaNameSource(&TestAreaNames);
    }
    // Without this the class would go on calling TestAreaNames in later tests, with g_pGenerator
    // pointing to a destroyed container.
    ~CScopedAreaNames()
    {
        CUvPatchProperty::SetUvAreaNameSource(nullptr);
        g_pGenerator = nullptr;
    }
};

} // namespace

TEST(CUvPatchProperty, StartsAsWholeMapAnywhere)
{
    CCaptureConsoleApp app;
    CUvPatchContainer container;
    CUvPatchProperty* pPatch = AddUvPatch(container, QStringLiteral("Materials:Branch:0:UV patch"));
    EXPECT_EQ(pPatch->GetType(), PT_REAL);
    EXPECT_TRUE(pPatch->IsSaved());
    EXPECT_TRUE(pPatch->IsUvPatchProperty());
    EXPECT_EQ(pPatch->GetAreaIndex(), CUvPatchProperty::kWholeMap);
    EXPECT_EQ(pPatch->GetVSetting(), CUvPatchProperty::kVAnywhere);
    // No material has been set yet, which reads as -1.
    EXPECT_EQ(pPatch->GetMaterialId(), -1);
    EXPECT_EQ(pPatch->GetReal(), 0.0);
}

TEST(CUvPatchProperty, EditorNameShowsTheChoice)
{
    struct SCase
    {
        const char* m_szEditorName;
        int m_nAreaIndex;
        int m_eVSetting;
        int m_nMaterialId;
        bool m_bGenerator;
        const char* m_szExpected;
    };
    // Only the last component of the name is replaced. In the fourth row area 1 of material 7 is
    // Knot and V setting 1 is First, so "UV patch" becomes "[Knot, First] ..." behind
    // "Materials:0:". An area without a name loses its comma too, while a V setting of 2 has no
    // text and leaves the comma standing.
    const SCase aCases[] = {
        {"Mesh:UV patch", -10, 0, -1, false, "Mesh:[Whole map, Anywhere] ..."},
        {"Mesh:UV patch", -10, 1, -1, false, "Mesh:[Whole map, First] ..."},
        {"Mesh:UV patch", -10, 2, -1, false, "Mesh:[Whole map, ] ..."},
        {"Materials:0:UV patch", 1, 1, 7, true, "Materials:0:[Knot, First] ..."},
        {"Materials:0:UV patch", 0, 0, 7, true, "Materials:0:[Bark, Anywhere] ..."},
        // Outside the material's list, the special entry, no such material, no generator.
        {"Materials:0:UV patch", 2, 0, 7, true, "Materials:0:[Anywhere] ..."},
        {"Materials:0:UV patch", -9, 0, 7, true, "Materials:0:[Anywhere] ..."},
        {"Materials:0:UV patch", 0, 0, 3, true, "Materials:0:[Anywhere] ..."},
        {"Materials:0:UV patch", 0, 0, 7, false, "Materials:0:[Anywhere] ..."},
        // Without a component after a colon the name stays as it is.
        {"UV patch", -10, 0, -1, false, "UV patch"},
        {"UV patch:", -10, 0, -1, false, "UV patch:"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_szEditorName << " " << c.m_nAreaIndex << " " << c.m_eVSetting);
        CCaptureConsoleApp app;
        CUvPatchContainer container;
        CUvPatchContainer other;
        // With m_bGenerator false the source stays installed but knows only the other container,
        // so the lookup for this one returns false.
        CScopedAreaNames names(c.m_bGenerator ? &container : &other);
        // The property name has no colon, so the expected prefixes can only come from the editor
        // name set below.
        CUvPatchProperty* pPatch = AddUvPatch(container, QStringLiteral("Key"));
        pPatch->SetEditorName(QString::fromUtf8(c.m_szEditorName));
        pPatch->SetMaterialId(c.m_nMaterialId);
        pPatch->SetAreaIndex(c.m_nAreaIndex);
        pPatch->SetVSetting(c.m_eVSetting);
        EXPECT_EQ(pPatch->GetEditorName(), c.m_szExpected);
    }
}

// Differs from the table's row without a generator: there a source answers false, here no source
// function is set at all.
TEST(CUvPatchProperty, EditorNameWithoutAreaSourceNamesNoArea)
{
    CCaptureConsoleApp app;
    CUvPatchContainer container;
    CUvPatchProperty* pPatch = AddUvPatch(container, QStringLiteral("Mesh:UV patch"));
    pPatch->SetMaterialId(7);
    pPatch->SetAreaIndex(0);
    EXPECT_EQ(pPatch->GetEditorName(), "Mesh:[Anywhere] ...");
}

TEST(CUvPatchProperty, MarkChangedFlipsAndRefreshesTheContainer)
{
    CCaptureConsoleApp app;
    CUvPatchContainer container;
    CUvPatchProperty* pPatch = AddUvPatch(container, QStringLiteral("Mesh:UV patch"));
    container.Refresh();
    // Drops the updates made so far, so the counts below belong to MarkChanged alone.
    container.m_nUpdates = 0;

    pPatch->MarkChanged();
    // The value alternates between 0 and 1 and merely signals that something changed; the choice
    // itself is kept in the area index and V setting.
    EXPECT_EQ(pPatch->GetValue().GetFloat(), 1.0f);
    EXPECT_EQ(container.m_nUpdates, 1);
    // The refresh happens within MarkChanged, so nothing is left pending.
    EXPECT_FALSE(container.IsDirty());

    pPatch->MarkChanged();
    EXPECT_EQ(pPatch->GetValue().GetFloat(), 0.0f);
    EXPECT_EQ(container.m_nUpdates, 2);
}

TEST(CUvPatchProperty, SetVSettingStoresAndFlips)
{
    CCaptureConsoleApp app;
    CUvPatchContainer container;
    CUvPatchProperty* pPatch = AddUvPatch(container, QStringLiteral("Mesh:UV patch"));

    pPatch->SetVSetting(CUvPatchProperty::kVFirst);
    EXPECT_EQ(pPatch->GetVSetting(), CUvPatchProperty::kVFirst);
    EXPECT_EQ(pPatch->GetReal(), 1.0);
}

TEST(CUvPatchProperty, XmlKeepsTheChoice)
{
    CCaptureConsoleApp app;
    CUvPatchContainer container;
    CUvPatchProperty* pWritten = AddUvPatch(container, QStringLiteral("Mesh:UV patch"));
    pWritten->SetAreaIndex(3);
    pWritten->SetVSetting(CUvPatchProperty::kVFirst);

    ZelMasterXMLInterface xml;
    xml.NewDocument("Properties", "");
    ASSERT_TRUE(xml.BeginChild("UvPatchProperty"));
    pWritten->WriteXml(xml);
    const std::string strText = xml.SaveToString();
    // The V setting is stored as its number, and the element names are part of the file format.
    EXPECT_NE(strText.find("<m_eVSetting>1</m_eVSetting>"), std::string::npos);
    EXPECT_NE(strText.find("<m_nAreaIndex>3</m_nAreaIndex>"), std::string::npos);

    // A fresh property still has its defaults and a value of 0, so the choice read below can only
    // come from the XML.
    CUvPatchProperty* pRead = AddUvPatch(container, QStringLiteral("Other:UV patch"));
    ZelMasterXMLInterface reader;
    ASSERT_TRUE(reader.LoadFromString(strText));
    // The fields were written inside this child, so the reader has to stand in it before ReadXml.
    ASSERT_TRUE(reader.EnterChild("UvPatchProperty"));
    pRead->ReadXml(reader);
    EXPECT_EQ(pRead->GetVSetting(), CUvPatchProperty::kVFirst);
    EXPECT_EQ(pRead->GetAreaIndex(), 3);
    // Read once, flipped once.
    EXPECT_EQ(pRead->GetReal(), 1.0);
}

TEST(CUvPatchProperty, MissingXmlFieldsReadAsWholeMapAnywhere)
{
    CCaptureConsoleApp app;
    CUvPatchContainer container;
    CUvPatchProperty* pPatch = AddUvPatch(container, QStringLiteral("Mesh:UV patch"));
    pPatch->SetAreaIndex(2);
    pPatch->SetVSetting(CUvPatchProperty::kVFirst);
    // One flip after two setters: SetVSetting flips the value and SetAreaIndex does not. The last
    // check relies on starting from 1.
    ASSERT_EQ(pPatch->GetReal(), 1.0);

    ZelMasterXMLInterface reader;
    ASSERT_TRUE(reader.LoadFromString("<UvPatchProperty><Name>Mesh:UV patch</Name></UvPatchProperty>"));
    pPatch->ReadXml(reader);
    // A missing field resets to its default instead of keeping the earlier 2 and First.
    EXPECT_EQ(pPatch->GetAreaIndex(), CUvPatchProperty::kWholeMap);
    EXPECT_EQ(pPatch->GetVSetting(), CUvPatchProperty::kVAnywhere);
    // Reading flips once here as well, from 1 back to 0.
    EXPECT_EQ(pPatch->GetReal(), 0.0);
}
