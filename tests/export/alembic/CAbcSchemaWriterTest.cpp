/*
 * Writes archives into a temporary directory, reads them back with CAbcTestReader and compares the
 * tree with what was written. The tests cover the storing of repeated samples and sharing of time
 * samplings, the sizes at which header fields and the metadata table must change form, and the
 * writers for transforms, meshes, face sets, curves and points. The inner block around each writer
 * matters, because the file is read only after Close has run and the writer is gone. Read also
 * verifies structure and hashes, so asserting its result comes before any lookup.
 */
#include "export/alembic/CAbcArchiveWriter.h"

#include "export/alembic/CAbcCompoundWriter.h"
#include "export/alembic/CAbcCurvesWriter.h"
#include "export/alembic/CAbcError.h"
#include "export/alembic/CAbcFaceSetWriter.h"
#include "export/alembic/CAbcObjectWriter.h"
#include "export/alembic/CAbcPointsWriter.h"
#include "export/alembic/CAbcPolyMeshWriter.h"
#include "export/alembic/CAbcPropertyWriter.h"
#include "export/alembic/CAbcXformWriter.h"
#include "tests/export/alembic/CAbcTestReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CAbcArchiveWriter, StoresChangesOnlyAndReadsEverySampleBack)
{
    // Each letter of m_pValues is one sample. m_uFirst and m_uLast are the indices of the first
    // and last samples that differ from the one before, both 0 if nothing changes, and m_uStored
    // is how many samples the file must hold.
    struct SCase
    {
        const char* m_pValues;
        std::uint32_t m_uFirst;
        std::uint32_t m_uLast;
        std::uint32_t m_uStored;
    };
    // With a change, the stored count is last - first + 2: one sample for the run before the first
    // change, then all from the first change to the last. ABAAA changes at 1 and 2, so it stores 3
    // samples and its last two are implied. ABBC stores all 4, because its repeated B lies inside
    // the range.
    const SCase aCases[] = {{"A", 0, 0, 1},    {"AAA", 0, 0, 1},  {"AB", 1, 1, 2},     {"AAB", 2, 2, 2},
                            {"ABBC", 1, 3, 4}, {"AABBC", 2, 4, 4}, {"ABBA", 1, 3, 4}, {"ABAAA", 1, 2, 3}};
    QTemporaryDir dir;
    const std::string strPath = dir.filePath("changes.abc").toStdString();
    {
        CAbcArchiveWriter archive;
        archive.Open(strPath, "");
        const std::uint32_t uUniform = archive.AddTimeSampling(0.5, {1.0});
        const std::uint32_t uCyclic = archive.AddTimeSampling(1.0, {0.0, 0.25});
        // The acyclic list gives a time for each sample. Its five entries match AABBC, the longest
        // case that uses this sampling.
        const std::uint32_t uAcyclic = archive.AddTimeSampling(CAbcArchiveWriter::kdAcyclic, {0.0, 0.5, 2.0, 3.0, 4.0});
        // Adding an equal sampling must return the existing index, otherwise the count of four
        // checked after reading would be five.
        EXPECT_EQ(archive.AddTimeSampling(0.5, {1.0}), uUniform);
        CAbcCompoundWriter& properties = archive.GetTop().AddChild("values", "").GetProperties();
        const std::uint32_t auSamplings[] = {uUniform, uCyclic, uAcyclic};
        // Cases take the three samplings in turn by i % 3, so the uniform one serves A, AAB and
        // ABBA. The string arrays use sampling 0, which exists without being added.
        for (std::size_t i = 0; i < std::size(aCases); ++i)
        {
            CAbcPropertyWriter& scalar = properties.AddScalar("s" + std::to_string(i), EAbcPod::Int32, 1, "",
                                                              auSamplings[i % 3]);
            CAbcPropertyWriter& array =
                properties.AddArray("a" + std::to_string(i), EAbcPod::Float32, 2, "", auSamplings[i % 3]);
            CAbcPropertyWriter& strings = properties.AddArray("t" + std::to_string(i), EAbcPod::String, 1, "", 0);
            for (const char* p = aCases[i].m_pValues; *p != 0; ++p)
            {
                const std::int32_t nValue = *p;
                scalar.SetSample(&nValue, 1);
                // The letter sets the length as well as the content: A gives an empty array, B one
                // element and C two. ABBA therefore begins and ends with an empty sample. Each
                // element holds two floats, so the element count passed on is half the vector's
                // size.
                const std::vector<float> afValues(std::size_t(*p - 'A') * 2, float(*p));
                array.SetSample(afValues.data(), afValues.size() / 2);
                const std::vector<std::string> aStrings(std::size_t(*p - 'A'), std::string(1, *p));
                strings.SetStrings(aStrings.data(), aStrings.size());
            }
        }
        archive.Close();
    }
    CAbcTestReader reader;
    ASSERT_TRUE(reader.Read(strPath)) << reader.m_strError;
    const SAbcReadProperty& properties = reader.m_top.Find("values")->m_properties;
    for (std::size_t i = 0; i < std::size(aCases); ++i)
    {
        SCOPED_TRACE(aCases[i].m_pValues);
        const SAbcReadProperty* pScalar = properties.Find("s" + std::to_string(i));
        const SAbcReadProperty* pArray = properties.Find("a" + std::to_string(i));
        const SAbcReadProperty* pStrings = properties.Find("t" + std::to_string(i));
        ASSERT_TRUE(pScalar && pArray && pStrings);
        // Scalars, number arrays and string arrays must all detect changes alike, so one set of
        // expected figures serves the three.
        for (const SAbcReadProperty* p : {pScalar, pArray, pStrings})
        {
            EXPECT_EQ(p->m_uFirstChanged, aCases[i].m_uFirst);
            EXPECT_EQ(p->m_uLastChanged, aCases[i].m_uLast);
            EXPECT_EQ(p->m_uStored, aCases[i].m_uStored);
        }
        const std::string strValues = aCases[i].m_pValues;
        ASSERT_EQ(pScalar->m_uSamples, strValues.size());
        // The reader expands the stored samples again, so j counts samples as they were set. For
        // AAA, all three indices must give a value although one sample is stored.
        for (std::size_t j = 0; j < strValues.size(); ++j)
        {
            EXPECT_EQ(pScalar->Values<std::int32_t>(j), (std::vector<std::int32_t>{strValues[j]}));
            EXPECT_EQ(pArray->Values<float>(j).size(), std::size_t(strValues[j] - 'A') * 2);
            EXPECT_EQ(pStrings->m_aaStrings[j].size(), std::size_t(strValues[j] - 'A'));
        }
    }
    ASSERT_EQ(reader.m_aTimeSamplings.size(), 4u);
    EXPECT_EQ(reader.m_aTimeSamplings[3].m_adTimes.size(), 5u);
    // The uniform sampling's longest property is ABBA.
    EXPECT_EQ(reader.m_aTimeSamplings[1].m_uMaxSamples, 4u);
}

TEST(CAbcArchiveWriter, WidensHeaderFieldsAndIndexesMetadataAsNeeded)
{
    QTemporaryDir dir;
    const std::string strPath = dir.filePath("wide.abc").toStdString();
    // A length of 300 does not fit in one byte, which forces wider length fields and keeps the
    // long metadata out of the table, whose entries have one-byte lengths.
    const std::string strLongName(300, 'n');
    const std::string strLongMeta = "note=" + std::string(300, 'm');
    {
        CAbcArchiveWriter archive;
        archive.Open(strPath, "");
        CAbcObjectWriter& object = archive.GetTop().AddChild(strLongName, strLongMeta);
        CAbcCompoundWriter& properties = object.GetProperties();
        properties.AddScalar("long", EAbcPod::UInt8, 1, strLongMeta, 0).SetSample("x", 1);
        CAbcPropertyWriter& many = properties.AddScalar("many", EAbcPod::UInt16, 1, "", 0);
        // 70000 samples need a count wider than 16 bits. Each value is held for seven samples, so
        // the change range is wide too: it runs from sample 7 to sample 69993, where i / 7 reaches
        // its last value, 9999.
        for (std::uint32_t i = 0; i < 70000; ++i)
        {
            const auto uValue = static_cast<std::uint16_t>(i / 7);
            many.SetSample(&uValue, 1);
        }
        // 300 different metadata strings are more than the table's one-byte index can name. Index
        // 0 means empty and 255 means stored inline, which leaves 254 entries, so m299 comes too
        // late for the table and must carry its text in its header.
        for (int i = 0; i < 300; ++i)
            properties.AddArray("m" + std::to_string(i), EAbcPod::Int8, 1, "k=" + std::to_string(i), 0)
                .SetSample(nullptr, 0);
        archive.GetTop().AddChild("empty", "");
        // A repeated name and a name with a slash must both be refused, since paths could not tell
        // such children apart. The archive has to stay usable afterwards, as it is then closed and
        // read.
        EXPECT_THROW(archive.GetTop().AddChild("empty", ""), CAbcError);
        EXPECT_THROW(archive.GetTop().AddChild("a/b", ""), CAbcError);
        archive.Close();
    }
    CAbcTestReader reader;
    ASSERT_TRUE(reader.Read(strPath)) << reader.m_strError;
    const SAbcReadObject* pObject = reader.m_top.Find(strLongName);
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->m_strMetadata, strLongMeta);
    EXPECT_EQ(pObject->m_properties.Find("long")->m_strMetadata, strLongMeta);
    const SAbcReadProperty* pMany = pObject->m_properties.Find("many");
    EXPECT_EQ(pMany->m_uSamples, 70000u);
    EXPECT_EQ(pMany->Values<std::uint16_t>(69999)[0], 69999 / 7);
    EXPECT_EQ(pObject->m_properties.Find("m299")->m_strMetadata, "k=299");
    EXPECT_EQ(pObject->m_properties.Find("m299")->m_aaSamples[0].size(), 0u);
    EXPECT_EQ(reader.m_aMetadataTable.size(), 254u);
    EXPECT_NE(reader.m_top.Find("empty"), nullptr);
}

TEST(CAbcSchemaWriters, WriteEachSchemaAsReadersExpect)
{
    QTemporaryDir dir;
    const std::string strPath = dir.filePath("schemas.abc").toStdString();
    {
        CAbcArchiveWriter archive;
        archive.Open(strPath, "");
        const std::uint32_t uTime = archive.AddTimeSampling(1.0 / 30.0, {0.0});
        CAbcXformWriter& xform = CAbcXformWriter::Create(archive.GetTop(), "tree", uTime);
        // The two samples differ only in y, which is why .animChans must list channel 1 alone.
        xform.SetTranslation(0, 0, 0);
        xform.SetTranslation(0, 2, 0);
        CAbcPolyMeshWriter& mesh = CAbcPolyMeshWriter::Create(xform.GetObject(), "tree_Shape", uTime);
        const float afPoints[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
        const std::int32_t anIndices[4] = {3, 2, 1, 0};
        const std::int32_t anCounts[1] = {4};
        const float afUVs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        const std::uint32_t auCorners[4] = {3, 2, 1, 0};
        CAbcPolyMeshWriter::SSample sample;
        sample.m_pPositions = afPoints;
        sample.m_uPoints = 4;
        sample.m_pFaceIndices = anIndices;
        sample.m_uFaceIndices = 4;
        sample.m_pFaceCounts = anCounts;
        sample.m_uFaces = 1;
        sample.m_uvs = {afUVs, 4, auCorners, 4};
        mesh.SetSample(sample);
        const float afMoved[12] = {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
        // The second mesh sample sets positions only. Face indices and UVs must then repeat the
        // first sample, giving them two samples that count as constant.
        CAbcPolyMeshWriter::SSample moved;
        moved.m_pPositions = afMoved;
        moved.m_uPoints = 4;
        mesh.SetSample(moved);
        // The face set names faces by index, and 0 is the only one in this one-face mesh.
        const std::int32_t nFace = 0;
        CAbcFaceSetWriter::Create(mesh.GetObject(), "BarkSG", uTime).SetFaces(&nFace, 1);
        CAbcCurvesWriter& curves = CAbcCurvesWriter::Create(xform.GetObject(), "tree_Spine", uTime);
        const std::int32_t nCount = 4;
        const float afWidths[4] = {1, 1, 0.5f, 0.25f};
        curves.SetSample({afPoints, 4, &nCount, 1, afWidths, 4});
        CAbcPointsWriter& points = CAbcPointsWriter::Create(xform.GetObject(), "tree_Group", 0);
        const std::uint64_t auIds[4] = {0, 1, 2, 3};
        points.SetSample(afPoints, auIds, 4);
        // A transform keeps the operations of its first sample.
        const std::vector<double> adZero(16, 0.0);
        EXPECT_THROW(xform.SetMatrix(adZero.data()), CAbcError);
        archive.Close();
    }
    CAbcTestReader reader;
    ASSERT_TRUE(reader.Read(strPath)) << reader.m_strError;
    const SAbcReadObject* pTree = reader.m_top.Find("tree");
    EXPECT_EQ(pTree->GetSchema(), "Xform");
    // Checking the second sample also shows that the rejected SetMatrix call left the translations
    // as they were.
    EXPECT_EQ(pTree->GetSchemaProperties()->Find(".vals")->Values<double>(1), (std::vector<double>{0, 2, 0}));
    EXPECT_EQ(pTree->GetSchemaProperties()->Find(".animChans")->Values<std::uint32_t>(0),
              (std::vector<std::uint32_t>{1}));
    EXPECT_NE(pTree->GetSchemaProperties()->Find("isNotConstantIdentity"), nullptr);
    const SAbcReadProperty* pMesh = reader.m_top.Find("tree/tree_Shape")->GetSchemaProperties();
    EXPECT_EQ(pMesh->Find("P")->m_uSamples, 2u);
    EXPECT_EQ(pMesh->Find(".faceIndices")->m_uSamples, 2u);
    EXPECT_TRUE(pMesh->Find(".faceIndices")->IsConstant());
    EXPECT_EQ(pMesh->Find("uv/.indices")->m_uSamples, 2u);
    // Bounds are stored as minimum then maximum. The moved points all have z = 1, so the box is
    // flat there.
    EXPECT_EQ(pMesh->Find(".selfBnds")->Values<double>(1), (std::vector<double>{0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(reader.m_top.Find("tree/tree_Shape/BarkSG")->GetSchema(), "FaceSet");
    const SAbcReadProperty* pSpine = reader.m_top.Find("tree/tree_Spine")->GetSchemaProperties();
    EXPECT_EQ(pSpine->Find("curveBasisAndType")->Values<std::uint8_t>(0),
              (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(reader.m_top.Find("tree/tree_Group")->GetSchema(), "Points");
}
