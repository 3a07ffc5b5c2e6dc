/*
 * Tests how exporters are registered by extension, found again by file name, replaced by one
 * another and listed in a file filter. The test exporter registers in its constructor and
 * unregisters in its destructor, so the scope of a local decides what the registry holds at each
 * check. The tests use different extensions, which keeps their entries apart.
 */
#include "geometry/GeometryExporterRegistry.h"

#include "geometry/CTreeGeometryExporter.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Registers itself for the life of the test, as exporters do.
class CRegistryTestExporter : public CTreeGeometryExporter
{
public:
    CRegistryTestExporter(std::string strExtension, bool bGame, std::string strMenu = "Test", bool bBuiltIn = false)
        : m_strExtension(std::move(strExtension)), m_bGame(bGame), m_strMenu(std::move(strMenu))
    {
        m_bRegistered = RegisterGeometryExporter(m_strExtension, this, bBuiltIn);
    }
    ~CRegistryTestExporter() override
    {
        // A refused exporter has no entry of its own to remove.
        if (m_bRegistered)
            UnregisterGeometryExporter(m_strExtension, this);
    }
    bool IsGameExporter() const override { return m_bGame; }
    std::string GetExtension() const override { return m_strExtension; }
    std::string GetMenuName() const override { return m_strMenu; }
    bool Export(CTreeGeometry&, const std::string&) override { return true; }

    std::string m_strExtension;
    bool m_bGame;
    std::string m_strMenu;
    bool m_bRegistered = false;
};
} // namespace

TEST(GeometryExporterRegistry, LookupByLowerCasedExtension)
{
    EXPECT_EQ(FindGeometryExporter("tree.zzq"), nullptr);
    CRegistryTestExporter plain("zzq", false);
    // Shares its extension with plain; the two are kept apart by IsGameExporter, so neither
    // replaces the other.
    CRegistryTestExporter game("zzq", true);
    CRegistryTestExporter capitals("ZZW", false);
    struct SCase
    {
        const char* m_pName;
        CTreeGeometryExporter* m_pPlain;
        CTreeGeometryExporter* m_pGame;
    };
    const SCase aCases[] = {
        {"Tree.ZZQ", &plain, &game},
        {"tree.zzw", nullptr, nullptr},   // registered in capitals: never found
        {"C:/out.zzq/tree", nullptr, nullptr},
        {"tree.", nullptr, nullptr},
        {"tree", nullptr, nullptr},
    };
    for (const SCase& c : aCases)
    {
        EXPECT_EQ(FindGeometryExporter(c.m_pName), c.m_pPlain) << c.m_pName;
        EXPECT_EQ(FindGameGeometryExporter(c.m_pName), c.m_pGame) << c.m_pName;
    }
    // Whatever follows the dot counts, even when the dot belongs to a folder, which is why
    // "C:/out.zzq/tree" finds nothing above.
    EXPECT_EQ(GetExporterExtension("C:/out.dir/tree"), "dir/tree");
}

TEST(GeometryExporterRegistry, CustomExportersReplaceCustomButNeverBuiltIn)
{
    // Captures the console, so that the message about the refused exporter can be read below.
    CCaptureConsoleApp app;
    CRegistryTestExporter builtIn("zzb", false, "Built in", true);
    {
        CRegistryTestExporter custom("zzb", false, "Custom");
        EXPECT_FALSE(custom.m_bRegistered);
        EXPECT_EQ(FindGeometryExporter("a.zzb"), &builtIn);
        EXPECT_NE(app.TakeText().find("'.zzb'"), std::string::npos);
    }
    EXPECT_EQ(FindGeometryExporter("a.zzb"), &builtIn);

    // Stays alive throughout, yet is not put back once second, which replaced it, is gone.
    CRegistryTestExporter first("zzc", false, "First");
    {
        CRegistryTestExporter second("zzc", false, "Second");
        EXPECT_EQ(FindGeometryExporter("a.zzc"), &second);
    }
    // Destroying the replacement removes the entry, whoever holds it.
    EXPECT_EQ(FindGeometryExporter("a.zzc"), nullptr);
}

TEST(GeometryExporterRegistry, FileFilterSortsMenuNames)
{
    CRegistryTestExporter alembic("zza", true, "  Alembic IO");
    CRegistryTestExporter obj("zzo", true, "   Wavefront OBJ");
    // The leading spaces take part in the sort: three come before two, so Wavefront precedes
    // Alembic although it was registered later. The spaces between the entries are gone in the
    // filter text.
    const std::string strFilter = BuildExporterFileFilter(true);
    EXPECT_NE(strFilter.find("Wavefront OBJ (*.zzo);;Alembic IO (*.zza)"), std::string::npos) << strFilter;
}
