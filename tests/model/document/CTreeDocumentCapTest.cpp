/*
 * Builds a tree with a cap generator, edits three of its splines and checks that the edits and the
 * node type come back when a second document loads the saved file. The first document is itself
 * saved and reloaded before the file under test is written, so both sides have passed through the
 * reader. At the end both documents are serialised under one file name and the texts are compared,
 * which catches differences that the single property checks would miss. The application answers
 * for its active document, so the test switches that before it works on the other one.
 */
#include "model/document/CTreeDocument.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/cap/CCapNode.h"
#include "tests/model/DocumentFileTestModel.h"
#include "tests/model/document/DocumentPairTest.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/support/GeneratorSetup.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{

class CTreeDocumentCapTest : public TDocumentPairTest<>
{
};

// Returns the first match in the model's order, or null when no generator has the name.
CGenerator* FindGeneratorNamed(CTreeModel& model, const QString& strName)
{
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetName() == strName)
            return pGenerator;
    }
    return nullptr;
}

} // namespace

TEST_F(CTreeDocumentCapTest, CapGeneratorsSurviveTheRoundTrip)
{
    CTreeModel& model = m_document.GetModel();
    CGenerator* pTree = model.GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    CGenerator* pBranches =
        AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pTree, 3, 20).Named(QStringLiteral("Limbs")));
    ASSERT_NE(pBranches, nullptr);
    CGenerator* pCaps =
        AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Cap"), pBranches, -1, 40).Named(QStringLiteral("Ends")));
    ASSERT_NE(pCaps, nullptr);
    // Every record of the type, after the generator's own properties.
    EXPECT_EQ(pCaps->GetRecordProperties().size(), std::size_t(CCapNode::RECORD_COUNT));
    ASSERT_NE(pCaps->FindProperty(u"Random Seeds:Displacement"), nullptr);
    static_cast<CSplineProperty*>(pCaps->FindProperty(u"Cap:Slope"))->SetValue(0.75f);
    static_cast<CSplineProperty*>(pCaps->FindProperty(u"Segments:Rings"))->SetValue(3.0f);
    static_cast<CSplineProperty*>(pCaps->FindProperty(u"Cap:Lip:Thickness"))->SetValue(0.125f);

    // A compute with caps in the tree runs through without reaching unbuilt cap work.
    m_app.TakeText();
    // The text collected so far was taken just before, so the search below sees what the compute
    // itself prints.
    model.ComputeHeadless(0);
    EXPECT_EQ(m_app.TakeText().find("CCapNode"), std::string::npos);

    // A first save and load settles what a reload adds; from then on the file reads back as written.
    ASSERT_TRUE(m_document.SaveModel(Path("first.avp"), nullptr));
    // The generator pointers from above are not used after this load; the cap generator is looked
    // up again by name.
    ASSERT_TRUE(m_document.LoadModel(Path("first.avp"), false));
    const QString strSaved = Path("caps.avp");
    ASSERT_TRUE(m_document.SaveModel(strSaved, nullptr));

    m_app.SetActiveDocument(&m_loaded);
    ASSERT_TRUE(m_loaded.LoadModel(strSaved, false));
    CGenerator* pLoaded = FindGeneratorNamed(m_loaded.GetModel(), QStringLiteral("Ends"));
    ASSERT_NE(pLoaded, nullptr);
    ASSERT_NE(dynamic_cast<CCapNode*>(pLoaded->GetTemplateNode()), nullptr);
    // 0.75, 3 and 0.125 are exact in binary, so storing them as floats loses nothing.
    EXPECT_FLOAT_EQ(static_cast<CSplineProperty*>(pLoaded->FindProperty(u"Cap:Slope"))->GetBaseValue(), 0.75f);
    EXPECT_FLOAT_EQ(static_cast<CSplineProperty*>(pLoaded->FindProperty(u"Segments:Rings"))->GetBaseValue(), 3.0f);
    EXPECT_FLOAT_EQ(static_cast<CSplineProperty*>(pLoaded->FindProperty(u"Cap:Lip:Thickness"))->GetBaseValue(),
                    0.125f);

    // With different file names the two texts would differ by the name alone.
    for (CTreeDocument* pDocument : {&m_document, &m_loaded})
    {
        pDocument->SetFileName(strSaved);
        pDocument->UpdateTitle();
    }
    m_app.SetActiveDocument(&m_document);
    const std::string strOriginal = SerializeForComparison(m_document, Path("again.avp"));
    ASSERT_FALSE(strOriginal.empty());
    m_app.SetActiveDocument(&m_loaded);
    EXPECT_EQ(SerializeForComparison(m_loaded, Path("reloaded.avp")), strOriginal);
}
