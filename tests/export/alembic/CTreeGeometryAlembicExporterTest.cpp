/*
 * Loads sample trees, exports them to Alembic and reads the archive back to compare it with the
 * geometry in memory. A run loads the model, lets the test adjust it, computes it, gathers it into
 * a CTreeGeometry and exports that. The tests then walk the object tree held by the reader with
 * the recursive helpers below. Expected figures come from the geometry kept in the run, so the run
 * has to outlive the comparisons. The tests cover the installed samples without animation options,
 * wind with leaf references in two forms, and growth, where objects appear in later frames.
 */
#include "export/alembic/CTreeGeometryAlembicExporter.h"

#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/STimelineData.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/export/alembic/CAbcTestReader.h"
#include "tests/model/DocumentTestApp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
QString AlembicSamplesFolder()
{
    // The samples folder is a sibling of the program's own folder: a program at /build/bin/app
    // gives /build/samples, since cleanPath folds the ".." away.
    return QDir::cleanPath(QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples");
}

// A sample computed and gathered as the command line does, then written through the registry.
struct SAlembicSampleExport
{
    SAlembicSampleExport() { m_app.SetActiveDocument(&m_document); }

    // Returns false at the first step that fails. m_pGeometry is created after the compute has
    // succeeded, so a caller may read it once Run has returned true.
    bool Run(const QString& strSample, const SExportOptions& sOptions, const std::string& strOut,
             const std::function<void(CTreeModel&)>& fnPrepare = nullptr)
    {
        if (!m_document.LoadModel(strSample, false))
            return false;
        CTreeModel& model = m_document.GetModel();
        // The hook edits the loaded model, so it has to run after LoadModel, which supplies the
        // data to edit, and before the compute, which works from the edited state.
        if (fnPrepare)
            fnPrepare(model);
        if (!model.ComputeHeadless(0))
            return false;
        m_pGeometry = std::make_unique<CTreeGeometry>(model, sOptions);
        // Gathering comes before the materials and the export, which both work on the gathered
        // geometry. The && keeps Export from running when the materials fail.
        model.PrepareForExport(*m_pGeometry);
        return m_pGeometry->BuildMaterials(nullptr) && m_pGeometry->Export(strOut);
    }

    // Members are destroyed in reverse order: first the geometry built from the model, then the
    // application, which was given a pointer to the document, and last the document that owns the
    // model. Keep this order when adding members.
    CTreeDocument m_document;
    // Generators read their asset rows through the application, as in the program.
    CGeneratorRowsTestApp m_app;
    std::unique_ptr<CTreeGeometry> m_pGeometry;
};

struct SAlembicTotals
{
    std::size_t m_uPoints = 0;
    std::size_t m_uFaces = 0;
    std::size_t m_uFaceSets = 0;
    std::size_t m_uMeshes = 0;
};

// Adds up the node meshes at or below an object from their last sample. Sizes are in bytes: a
// point is three 4-byte floats and a face count one 4-byte integer, so 48 bytes of "P" are 4
// points and 24 bytes of ".faceCounts" are 6 faces. Meshes under /LeafMeshes are left out because
// they are shared leaf shapes and have no geometry node to compare with.
void AddAlembicTotals(const SAbcReadObject& object, SAlembicTotals& totals)
{
    if (object.GetSchema() == "PolyMesh" && object.m_strFullName.rfind("/LeafMeshes", 0) != 0)
    {
        const SAbcReadProperty* pSchema = object.GetSchemaProperties();
        // Needs at least one sample: with zero the unsigned subtraction would wrap to a huge
        // index.
        const std::size_t uLast = pSchema->Find("P")->m_uSamples - 1;
        totals.m_uPoints += pSchema->Find("P")->m_aaSamples[uLast].size() / 12;
        totals.m_uFaces += pSchema->Find(".faceCounts")->m_aaSamples[uLast].size() / 4;
        ++totals.m_uMeshes;
        for (const SAbcReadObject& child : object.m_aChildren)
            totals.m_uFaceSets += child.GetSchema() == "FaceSet" ? 1 : 0;
    }
    for (const SAbcReadObject& child : object.m_aChildren)
        AddAlembicTotals(child, totals);
}

// Every geometry node is an Xform of its name under its parent's Xform.
void ExpectNodeObjects(const SGeometryNode& node, const SAbcReadObject& object)
{
    EXPECT_EQ(object.m_strName, node.m_strName);
    EXPECT_EQ(object.GetSchema(), "Xform");
    // Matches the children in order and passes over objects that are no node, such as a mesh
    // beside the child Xforms. With nodes A, B and objects Mesh, A, B the count ends at 2. If A
    // were missing, the count would stay at 0 even though B is there, and the final check would
    // fail.
    std::size_t uChild = 0;
    for (const SAbcReadObject& child : object.m_aChildren)
        if (uChild < node.m_aChildren.size() && child.m_strName == node.m_aChildren[uChild]->m_strName)
            ExpectNodeObjects(*node.m_aChildren[uChild++], child);
    EXPECT_EQ(uChild, node.m_aChildren.size()) << object.m_strFullName;
}

// Counts the nodes that have vertices, at any depth. A node without vertices is expected to give
// an Xform but no PolyMesh, so it adds nothing itself.
std::size_t CountMeshes(const SGeometryNode& node)
{
    std::size_t uCount = node.m_aVertices.empty() ? 0 : 1;
    for (const SGeometryNode* pChild : node.m_aChildren)
        uCount += CountMeshes(*pChild);
    return uCount;
}

// Every object of one schema below an object.
void CollectObjects(const SAbcReadObject& object, const std::string& strSchema,
                    std::vector<const SAbcReadObject*>& apOut)
{
    if (object.GetSchema() == strSchema)
        apOut.push_back(&object);
    for (const SAbcReadObject& child : object.m_aChildren)
        CollectObjects(child, strSchema, apOut);
}
} // namespace

TEST(CTreeGeometryAlembicExporter, EveryInstalledSampleReadsBackWithItsGeometry)
{
    QDirIterator it(AlembicSamplesFolder(), {QStringLiteral("*.avp")}, QDir::Files, QDirIterator::Subdirectories);
    QTemporaryDir dir;
    int nSamples = 0;
    while (it.hasNext())
    {
        const QString strSample = it.next();
        SCOPED_TRACE(qPrintable(strSample));
        SExportOptions sOptions;
        sOptions.m_eGroupingLod = 0;
        const std::string strOut = dir.filePath(QFileInfo(strSample).baseName() + ".abc").toStdString();
        SAlembicSampleExport run;
        // A failed assertion leaves the whole test, so later samples are not tried; the trace
        // above names the sample that stopped it.
        ASSERT_TRUE(run.Run(strSample, sOptions, strOut));
        ++nSamples;

        CAbcTestReader reader;
        ASSERT_TRUE(reader.Read(strOut)) << reader.m_strError;
        const CTreeGeometry& geometry = *run.m_pGeometry;
        SExportNodeTotals expected;
        expected.Add(geometry.m_sRoot);
        SAlembicTotals totals;
        AddAlembicTotals(reader.m_top, totals);
        EXPECT_EQ(totals.m_uPoints, expected.m_uPositions);
        EXPECT_EQ(totals.m_uFaces, expected.m_uFaces);
        EXPECT_EQ(totals.m_uMeshes, CountMeshes(geometry.m_sRoot));
        // Each mesh is expected to carry a face set for every material of the tree, whether or not
        // its faces use it: 3 meshes and 2 materials make 6 face sets.
        EXPECT_EQ(totals.m_uFaceSets, totals.m_uMeshes * geometry.m_mapMaterials.size());
        const SAbcReadObject* pRoot = reader.m_top.Find(geometry.m_sRoot.m_strName);
        ASSERT_NE(pRoot, nullptr);
        ExpectNodeObjects(geometry.m_sRoot, *pRoot);
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QFileInfo(strSample).baseName() + ".avmat")));
    }
    // Without this lower bound a wrong or empty samples folder would let the test pass with no
    // sample read.
    EXPECT_GE(nSamples, 5);
}

TEST(CTreeGeometryAlembicExporter, WindFramesSampleMotionOnceTopologyAndReferencesOnce)
{
    // The same export runs with both leaf reference forms: 0 writes an Xform for each instance, 1
    // writes Points objects that carry the transforms as attributes.
    for (int nForm : {0, 1})
    {
        SCOPED_TRACE(nForm);
        QTemporaryDir dir;
        SExportOptions sOptions;
        sOptions.m_bAnimationWind = true;
        sOptions.m_fAnimationFps = 30.0f;
        // 0.1 seconds at 30 frames per second gives the 3 frames asserted below.
        sOptions.m_fAnimationLength = 0.1f;
        sOptions.m_bIncludeLeafReferences = true;
        sOptions.m_bIncludeBranchSpines = true;
        sOptions.m_bCacheExtraAttributes = true;
        sOptions.m_bCacheVelocities = true;
        sOptions.m_eCacheAlembicLeafRefs = nForm;
        const std::string strOut = dir.filePath("hazel.abc").toStdString();
        SAlembicSampleExport run;
        ASSERT_TRUE(run.Run(AlembicSamplesFolder() + "/Learning/Hazel.avp", sOptions, strOut));
        CAbcTestReader reader;
        ASSERT_TRUE(reader.Read(strOut)) << reader.m_strError;

        const CTreeGeometry& geometry = *run.m_pGeometry;
        const std::uint32_t uFrames = std::uint32_t(geometry.m_nFrameCount);
        ASSERT_EQ(uFrames, 3u);

        std::vector<const SAbcReadObject*> apMeshes;
        CollectObjects(reader.m_top, "PolyMesh", apMeshes);
        std::vector<const SAbcReadObject*> apCurves;
        CollectObjects(reader.m_top, "Curves", apCurves);
        std::vector<const SAbcReadObject*> apPoints;
        CollectObjects(reader.m_top, "Points", apPoints);
        std::vector<const SAbcReadObject*> apXforms;
        CollectObjects(reader.m_top, "Xform", apXforms);
        std::size_t uNodeMeshes = 0;
        std::size_t uInstances = 0;
        for (const SAbcReadObject* pMesh : apMeshes)
        {
            const SAbcReadProperty* pSchema = pMesh->GetSchemaProperties();
            // Leaf meshes are the shapes that references share. They do not move themselves, so
            // one sample is enough, and the per-frame checks below do not apply to them.
            if (pMesh->m_strFullName.rfind("/LeafMeshes/", 0) == 0)
            {
                EXPECT_EQ(pSchema->Find("P")->m_uSamples, 1u);
                continue;
            }
            ++uNodeMeshes;
            EXPECT_EQ(pSchema->Find("P")->m_uSamples, uFrames) << pMesh->m_strFullName;
            EXPECT_EQ(pSchema->Find(".velocities")->m_uSamples, uFrames);
            // The indices count one sample per frame, yet the data must be the same in all of
            // them: wind moves points and leaves the topology alone. Attributes and face sets are
            // held to a single sample instead.
            EXPECT_EQ(pSchema->Find(".faceIndices")->m_uSamples, uFrames);
            EXPECT_TRUE(pSchema->Find(".faceIndices")->IsConstant());
            EXPECT_EQ(pSchema->Find(".arbGeomParams/hierarchy/.vals")->m_uSamples, 1u);
            EXPECT_EQ(pSchema->Find(".arbGeomParams/blend_ao/.vals")->m_uSamples, 1u);
            for (const SAbcReadObject& faceSet : pMesh->m_aChildren)
                EXPECT_EQ(faceSet.GetSchemaProperties()->Find(".faces")->m_uSamples, 1u);
        }
        // Guards the loop above, which would check nothing if the archive held leaf meshes alone.
        EXPECT_GT(uNodeMeshes, 0u);
        for (const SAbcReadObject* pXform : apXforms)
        {
            if (pXform->m_strName.find("_Instance_") == std::string::npos)
                continue;
            ++uInstances;
            EXPECT_EQ(pXform->GetSchemaProperties()->Find(".vals")->m_uSamples, 1u);
            // Sixteen values are one 4x4 matrix, stored once because the reference placement is
            // not animated.
            EXPECT_EQ(pXform->GetSchemaProperties()->Find(".vals")->m_nExtent, 16);
        }
        if (nForm == 0)
        {
            EXPECT_GT(uInstances, 0u);
            EXPECT_TRUE(apPoints.empty());
        }
        else
        {
            EXPECT_EQ(uInstances, 0u);
            ASSERT_FALSE(apPoints.empty());
            for (const SAbcReadObject* pPoints : apPoints)
            {
                const SAbcReadProperty* pSchema = pPoints->GetSchemaProperties();
                const std::size_t uCount = pSchema->Find("P")->m_aaSamples[0].size() / 12;
                // A point takes 12 bytes and its transform 36, that is nine 4-byte values: 2
                // points give 24 bytes of "P" and 72 bytes of transforms.
                EXPECT_EQ(pSchema->Find(".arbGeomParams/transform")->m_aaSamples[0].size(), uCount * 36);
                EXPECT_NE(pSchema->Find(".arbGeomParams/hierarchy"), nullptr);
            }
        }
        ASSERT_FALSE(apCurves.empty());
        for (const SAbcReadObject* pCurve : apCurves)
        {
            const SAbcReadProperty* pSchema = pCurve->GetSchemaProperties();
            ASSERT_EQ(pSchema->Find("P")->m_uSamples, uFrames);
            const std::size_t uPoints = pSchema->Find("P")->m_aaSamples[0].size() / 12;
            // Each Curves object holds a single curve, so "nVertices" has one entry equal to the
            // number of points, and "width" has one 4-byte float per point.
            EXPECT_EQ(pSchema->Find("nVertices")->Values<std::int32_t>(0), (std::vector<std::int32_t>{int(uPoints)}));
            EXPECT_EQ(pSchema->Find("width")->m_aaSamples[0].size(), uPoints * 4);
        }
        // Index 0 is Alembic's default time sampling, so the animated one is at index 1.
        EXPECT_EQ(reader.m_aTimeSamplings[1].m_uMaxSamples, uFrames);
    }
}

TEST(CTreeGeometryAlembicExporter, GrowthBackFillsObjectsThatAppearLate)
{
    QTemporaryDir dir;
    SExportOptions sOptions;
    sOptions.m_bAnimationGrowth = true;
    sOptions.m_bIncludeBranchSpines = true;
    sOptions.m_bCacheExtraAttributes = true;
    const std::string strOut = dir.filePath("growth.abc").toStdString();
    SAlembicSampleExport run;
    // Turns growth on and ends the timeline at frame 4, which keeps the run short. It is passed to
    // Run as the hook, because loading the sample would replace a timeline set earlier.
    auto ShortGrowth = [](CTreeModel& model)
    {
        STimelineData timeline = model.GetTimelineData();
        timeline.m_bGrowth = true;
        timeline.m_uiEndFrame = 4;
        model.SetTimelineData(timeline);
    };
    ASSERT_TRUE(run.Run(AlembicSamplesFolder() + "/Learning/Hazel.avp", sOptions, strOut, ShortGrowth));
    CAbcTestReader reader;
    ASSERT_TRUE(reader.Read(strOut)) << reader.m_strError;
    std::vector<const SAbcReadObject*> apMeshes;
    CollectObjects(reader.m_top, "PolyMesh", apMeshes);
    std::vector<const SAbcReadObject*> apCurves;
    CollectObjects(reader.m_top, "Curves", apCurves);
    ASSERT_FALSE(apMeshes.empty());
    ASSERT_FALSE(apCurves.empty());
    // Every object has one sample per frame; what did not exist yet has back-filled ones.
    const std::uint32_t uFrames = apMeshes[0]->GetSchemaProperties()->Find("P")->m_uSamples;
    EXPECT_GE(uFrames, 3u);
    bool bBackFilled = false;
    // The first mesh sets the frame count and the others are held to it, so an object that started
    // late without filling the earlier frames shows up as a smaller number.
    for (const SAbcReadObject* pObject : apMeshes)
    {
        const SAbcReadProperty* pSchema = pObject->GetSchemaProperties();
        const SAbcReadProperty* pPoints = pSchema->Find("P");
        EXPECT_EQ(pPoints->m_uSamples, uFrames) << pObject->m_strFullName;
        EXPECT_EQ(pSchema->Find(".faceCounts")->m_uSamples, uFrames);
        EXPECT_EQ(pSchema->Find(".arbGeomParams/hierarchy/.indices")->m_uSamples, uFrames);
        // The filler for a frame before the object exists is one triangle with its three points at
        // the origin: nine zero floats, and indices 0, 0, 0.
        if (pPoints->Values<float>(0) == std::vector<float>(9, 0.0f))
        {
            bBackFilled = true;
            EXPECT_EQ(pSchema->Find(".faceIndices")->Values<std::int32_t>(0), (std::vector<std::int32_t>{0, 0, 0}));
            // Three points take 36 bytes, so a larger last sample shows that real geometry has
            // replaced the filler triangle by the end.
            EXPECT_GT(pPoints->m_aaSamples[uFrames - 1].size(), 36u);
        }
    }
    // Proves that the branch above ran: at least one mesh has to be missing from the first frame,
    // or back-filling was not tested.
    EXPECT_TRUE(bBackFilled);
    for (const SAbcReadObject* pObject : apCurves)
    {
        const SAbcReadProperty* pSchema = pObject->GetSchemaProperties();
        EXPECT_EQ(pSchema->Find("P")->m_uSamples, uFrames) << pObject->m_strFullName;
        // A spine's point count may differ between frames, so "nVertices" is compared with the
        // points of the same, last frame.
        const std::size_t uLast = pSchema->Find("P")->m_aaSamples[uFrames - 1].size() / 12;
        EXPECT_EQ(pSchema->Find("nVertices")->Values<std::int32_t>(uFrames - 1),
                  (std::vector<std::int32_t>{std::int32_t(uLast)}));
    }
}
