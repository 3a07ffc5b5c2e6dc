/*
 * Draws a sample tree with forces, a camera, projectors, collision shapes and other helpers in
 * front of it, and judges the results by comparing frames read back from an offscreen framebuffer.
 * The fixture builds the document, renderer, display system and objects once and shares them
 * between the tests through static members. A typical test hides everything, draws a reference
 * frame, shows what it is about, draws again and counts the pixels that changed in a rectangle.
 * Since the state is shared, a test has to put back the hidden, selected and application flags it
 * changes.
 */
#include "render/C3dDisplaySystem.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SCameraView.h"
#include "framework/ZelProperty.h"
#include "geometry/CTreeGeometry.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SExportOptions.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/CAnchor.h"
#include "scene/helpers/CCollisionObject.h"
#include "scene/helpers/CGeoCapture.h"
#include "scene/helpers/CProjector.h"
#include "scene/helpers/CSceneCamera.h"
#include "scene/helpers/CTopoHelper.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"
#include "tests/support/CubeMeshAsset.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/SampleTree.h"
#include "tests/support/TestPicturePath.h"

#include <GL/glew.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int knSceneViewWidth = 480;
constexpr int knSceneViewHeight = 360;

// The sample tree's application, which can say that an image is being rendered.
class CSceneDrawApp : public CSampleTreeApp
{
public:
    bool IsRenderingImage() override { return m_bRenderingImage; }
    // Time stands still unless a test moves it, so two frames differ just by what the test changed
    // between them.
    double GetTime() override { return m_dTime; }
    // The display system stands in for the tree window, which draws the camera insets.
    ZelDisplaySystem* GetActiveDisplaySystem() override
    {
        return m_pDisplay != nullptr ? m_pDisplay : CSampleTreeApp::GetActiveDisplaySystem();
    }

    // Null except while a test wants the camera's inset. It is not owned here, and the sample
    // application's own answer is used while it is null.
    ZelDisplaySystem* m_pDisplay = nullptr;
    bool m_bRenderingImage = false;
    double m_dTime = 1.0;
};

// One object of the scene with the place it stands (a window point, or a corner rectangle).
struct SSceneDrawEntry
{
    std::string m_strName;
    ZelDisplayObject* m_pObject = nullptr;
    SVector3 m_vecWorld;
    // x, y, width, height of a window rectangle; width 0: around the projected world point.
    int m_anRect[4] = {0, 0, 0, 0};
};

// A sample tree shown by a display system with one object of every kind in front of it.
class SceneObjectsDraw : public ::testing::Test
{
protected:
    // Order matters here: the context must be current before the display system sets up OpenGL,
    // and the model is computed before its bounding box is read to place the ground and the
    // objects.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
        s_pApp = new CSceneDrawApp;
        s_pDocument = new CTreeDocument;
        s_pApp->SetDocument(s_pDocument);
        s_pApp->SetOpenGLAllowed(true);
        const QString strFolder = QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/";
        ASSERT_TRUE(s_pDocument->LoadModel(QDir::cleanPath(strFolder + "Learning/Bare_tree.avp"), false));
        CTreeModel& model = s_pDocument->GetModel();
        s_pRenderer = new CModelRenderer(model);
        ASSERT_TRUE(model.ComputeHeadless(0));
        s_pDisplay = new C3dDisplaySystem;
        s_pDisplay->InitializeGL();
        s_pDisplay->AddObject(&model);
        s_pDisplay->m_bShowLights = true;
        s_pDisplay->SetWindowSize(knSceneViewWidth, knSceneViewHeight);
        model.GetBoundingBox(s_box);
        s_pDisplay->m_boxGround = s_box;
        s_pDisplay->ZoomAll(true);
        // AddSceneObjects reads the icon size and the axes of the active view, so the tree is
        // framed and drawn once before it runs.
        DrawSceneFrame();
        AddSceneObjects();
    }

    static void TearDownTestSuite()
    {
        // The display system goes first, since it was given pointers to the objects below. The
        // anchor and the topology helper were made with new in this fixture, so they are deleted
        // here; the other entries come from the model and are not. The application lets go of the
        // document before that is deleted.
        delete s_pDisplay;
        delete s_pAnchor;
        delete s_pTopo;
        delete s_pRenderer;
        s_pApp->SetDocument(nullptr);
        delete s_pDocument;
        delete s_pApp;
        s_aEntries.clear();
    }

    void SetUp() override { ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()); }

    static CTreeModel& Model() { return s_pDocument->GetModel(); }

    // A point of the grid in front of the tree, in the view's plane through the origin: columns
    // from left to right, rows from the top down.
    static SVector3 GridPoint(int nColumn, int nRow)
    {
        // Column 3 and row 2 are the middle of the tree's height. With a height of 7 a step is 1,
        // so column 0, row 0 lies 3.6 to the left and 2.2 up; every point is also moved 2.1
        // towards the viewer, to stand in front of the tree. The axes are those of the active
        // view, so points taken before a change of view would no longer line up.
        const SCameraView& view = *s_pDisplay->GetActiveView();
        const float fHeight = s_box.m_vecMax.z - s_box.m_vecMin.z;
        const float fStep = fHeight / 7.0f;
        const SVector3 vecCentre(0.0f, 0.0f, s_box.m_vecMin.z + fHeight * 0.5f);
        return vecCentre + view.m_vRight * (float(nColumn - 3) * fStep * 1.2f) +
               view.m_vUp * (float(2 - nRow) * fStep * 1.1f) - view.m_vDirection * (fHeight * 0.3f);
    }

    static void AddEntry(const std::string& strName, ZelDisplayObject* pObject, const SVector3& vecWorld)
    {
        s_aEntries.push_back({strName, pObject, vecWorld, {0, 0, 0, 0}});
        s_pDisplay->AddObject(pObject);
    }

    static void AddCorner(const std::string& strName, ZelDisplayObject* pObject, int x, int y, int w, int h)
    {
        SSceneDrawEntry entry{strName, pObject, SVector3(), {x, y, w, h}};
        s_aEntries.push_back(entry);
        s_pDisplay->AddObject(pObject);
    }

    static void AddSceneObjects()
    {
        CTreeModel& model = Model();
        const float fIconSize = s_pDisplay->GetActiveView()->m_fIconSize;
        ASSERT_GT(fIconSize, 0.0f);
        // A twentieth of the tree's height. Grid points are about 0.17 of the height apart across
        // and 0.16 down, so objects that reach this far from their points leave their neighbours'
        // places free.
        const float fHalf = (s_box.m_vecMax.z - s_box.m_vecMin.z) / 20.0f;
        int nSlot = 0;
        // Hands out the grid row by row, seven to a row: slot 8 is column 1 of row 1. Each call
        // uses up a slot, so the order of the calls below decides where the objects stand.
        auto NextPoint = [&]() {
            const SVector3 p = GridPoint(nSlot % 7, nSlot / 7);
            ++nSlot;
            return p;
        };
        for (std::int32_t nType = 0; nType < CForceObject::knTypeCount; ++nType)
        {
            if (nType == CForceObject::knTypeGeometry)
                continue;
            CForceObject* pForce = model.CreateForce(nType);
            ASSERT_NE(pForce, nullptr);
            // The indicator models reach 18 units, scaled by 0.015 of the view's icon size.
            pForce->FindProperty(u"Force:Indicator scale")->SetReal(fHalf / (0.27f * fIconSize));
            const SVector3 p = NextPoint();
            pForce->SetTranslation(p);
            AddEntry("force " + CForceObject::ForceTypeName(nType).toStdString(), pForce, p);
        }
        // A Geometry force with a cube of the library that joins the tree with a material.
        CAssets* pAssets = model.GetAssets();
        ASSERT_NE(pAssets, nullptr);
        // 901 and 902 are the numbers by which the force's mesh and material properties refer to
        // this cube and this material, here and in the export test.
        AddCubeMeshAsset(*pAssets, "Scene cube", 901, fHalf);
        CAssets::SMaterial& material = pAssets->GetMaterials()[pAssets->AddMaterial("SceneRed", 902)];
        material.Maps[0].ColorX = 0.9f;
        material.Maps[0].ColorY = 0.1f;
        material.Maps[0].ColorZ = 0.1f;
        // The model is told of the new mesh and material before the force below is pointed at the
        // mesh.
        model.OnMeshAssetsChanged(false, false);
        model.OnMaterialListChanged(false, false);
        s_pGeometryForce = model.CreateForce(CForceObject::knTypeGeometry);
        ASSERT_NE(s_pGeometryForce, nullptr);
        s_pGeometryForce->FindProperty(u"Mesh:Mesh")->SetInt(901);
        const SVector3 vecCube = NextPoint();
        s_pGeometryForce->SetTranslation(vecCube);
        AddEntry("geometry force", s_pGeometryForce, vecCube);

        CSceneCamera* pCamera = model.CreateSceneCamera();
        pCamera->GetCameraProperty(CSceneCamera::CP_TYPE)->SetInt(CSceneCamera::kPerspective);
        // The icon scale is multiplied by the view's icon size, so dividing by that size gives an
        // extent in world units of twice fHalf.
        pCamera->GetCameraProperty(CSceneCamera::CP_ICON_SCALE)->SetReal(2.0f * fHalf / fIconSize);
        const SVector3 vecCamera = NextPoint();
        pCamera->SetTranslation(vecCamera);
        AddEntry("camera", pCamera, vecCamera);

        for (std::int32_t nShape = CProjector::kDisk; nShape <= CProjector::kSpot; ++nShape)
        {
            CProjector* pProjector = model.CreateProjector(nShape);
            pProjector->GetProjectorProperty(CProjector::PP_ICON_SCALE)->SetReal(2.0f * fHalf / fIconSize);
            const SVector3 p = NextPoint();
            pProjector->SetTranslation(p);
            AddEntry("projector " + std::to_string(nShape), pProjector, p);
        }
        for (const bool bCapsule : {false, true})
        {
            CCollisionObject* pCollision = model.CreateCollisionObject();
            const SVector3 p = NextPoint();
            pCollision->SetShape(p, fHalf, bCapsule, p + SVector3(0.0f, 0.0f, fHalf));
            AddEntry(bCapsule ? "collision capsule" : "collision sphere", pCollision, p);
        }
        CGeoCapture* pStart = model.CreateGeoCapture();
        CGeoCapture* pEnd = model.CreateGeoCapture();
        pEnd->SetCaptureType(CGeoCapture::knEnd);
        // The two helpers form a start and end pair, linked in both directions.
        pStart->SetBuddy(pEnd);
        pEnd->SetBuddy(pStart);
        const SVector3 vecStart = NextPoint();
        const SVector3 vecEnd = NextPoint();
        pStart->SetTranslation(vecStart);
        pEnd->SetTranslation(vecEnd);
        AddEntry("mesh helper", pStart, vecStart);
        AddEntry("mesh helper end", pEnd, vecEnd);

        const float afColor[3] = {1.0f, 0.6f, 0.8f};
        s_pTopo = new CTopoHelper(nullptr, 0, 1.0f, afColor);
        const SVector3 vecTopo = NextPoint();
        s_pTopo->SetTranslation(vecTopo);
        AddEntry("topology helper", s_pTopo, vecTopo);

        // The anchor stands on the trunk's first node.
        CNode* pNode = nullptr;
        // Takes the first node of the first generator that has any, leaving out the tree generator
        // itself.
        for (CGenerator* pGenerator : model.GetGenerators())
        {
            if (pNode == nullptr && !pGenerator->GetNodes().empty() && pGenerator != model.GetTreeGenerator())
                pNode = pGenerator->GetNodes().front();
        }
        ASSERT_NE(pNode, nullptr);
        s_pAnchor = new CAnchor(nullptr);
        s_pAnchor->Attach(pNode);
        // The place is read back after Attach, because it follows from the node and is not taken
        // from the grid.
        AddEntry("anchor", s_pAnchor, s_pAnchor->GetTranslation());

        // The corner pictures: light and fan at the right edge, the axis left of them.
        const int w = knSceneViewWidth;
        const int h = knSceneViewHeight;
        // In a view of 480 x 360 the light gets the rectangle at 415, 295, the fan the one at 415,
        // 230 and the axis the one at 363, 279, each 65 pixels square. Rows count from the bottom,
        // as in the frame that is read back.
        AddCorner("light", model.GetLight(), w - 65, h - 65, 65, 65);
        AddCorner("fan", model.GetFan(), w - 65, h - 130, 65, 65);
        AddCorner("axis", model.GetAxis(), w - 130 + 13, h - 16 - 65, 65, 65);
    }

    static void SetAllHidden(bool bHidden)
    {
        for (SSceneDrawEntry& entry : s_aEntries)
            entry.m_pObject->SetHidden(bHidden);
    }

    // Draws one frame into the offscreen framebuffer and returns it as four bytes a pixel, bottom
    // row first. The framebuffer is bound on every call, so what an earlier test left bound does
    // not matter.
    static std::vector<std::uint8_t> DrawSceneFrame()
    {
        COffscreenGLContext& context = COffscreenGLContext::Get();
        EXPECT_TRUE(context.BindFramebuffer(knSceneViewWidth, knSceneViewHeight));
        // As the tree window does at the start of every frame.
        s_pDisplay->ShareSceneLightDirection();
        s_pDisplay->Draw();
        std::vector<std::uint8_t> aRgba(std::size_t(knSceneViewWidth) * knSceneViewHeight * 4);
        EXPECT_TRUE(context.ReadPixels(knSceneViewWidth, knSceneViewHeight, aRgba.data()));
        return aRgba;
    }

    // Pixels that differ clearly between two frames inside the rectangle.
    static int CountSceneChanges(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int x0,
                                 int y0, int w, int h)
    {
        // The rectangle is cut to the frame, so one that hangs over the edge reads no memory
        // outside it. Both frames must have the size of the scene view.
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y0 + h, knSceneViewHeight); ++y)
        {
            for (int x = std::max(x0, 0); x < std::min(x0 + w, knSceneViewWidth); ++x)
            {
                const std::size_t i = (std::size_t(y) * knSceneViewWidth + std::size_t(x)) * 4;
                // The differences of red, green and blue are added up and alpha is left out.
                // Differences of 10, 10 and 10 make 30 and do not count; 11, 10 and 10 do. This
                // passes over slight changes in shade.
                n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 30 ? 1 : 0;
            }
        }
        return n;
    }

    // The rectangle an entry should draw into.
    static void SceneRect(const SSceneDrawEntry& entry, int anRect[4])
    {
        if (entry.m_anRect[2] > 0)
        {
            std::copy(entry.m_anRect, entry.m_anRect + 4, anRect);
            return;
        }
        float x = 0.0f, y = 0.0f, z = 0.0f;
        EXPECT_TRUE(s_pDisplay->GetActiveView()->Project(entry.m_vecWorld, x, y, z)) << entry.m_strName;
        // A square of 45 pixels with the projected point in its middle: a point at x = 200.7
        // covers the columns 178 to 222.
        anRect[0] = int(x) - 22;
        anRect[1] = int(y) - 22;
        anRect[2] = 45;
        anRect[3] = 45;
    }

    static void SaveScenePicture(const std::vector<std::uint8_t>& aRgba, const char* pName)
    {
        const QString strPicture = TestPicturePath(QString::fromUtf8(pName));
        // Rows come from the framebuffer bottom first and a picture starts at the top, hence the
        // mirroring.
        EXPECT_TRUE(QImage(aRgba.data(), knSceneViewWidth, knSceneViewHeight, knSceneViewWidth * 4,
                           QImage::Format_RGBA8888)
                        .mirrored()
                        .save(strPicture));
        std::printf("Picture of the scene objects: %s\n", qPrintable(strPicture));
    }

    static CSceneDrawApp* s_pApp;
    static CTreeDocument* s_pDocument;
    static CModelRenderer* s_pRenderer;
    static C3dDisplaySystem* s_pDisplay;
    static CForceObject* s_pGeometryForce;
    static CAnchor* s_pAnchor;
    static CTopoHelper* s_pTopo;
    static SBox s_box;
    static std::vector<SSceneDrawEntry> s_aEntries;
};

CSceneDrawApp* SceneObjectsDraw::s_pApp = nullptr;
CTreeDocument* SceneObjectsDraw::s_pDocument = nullptr;
CModelRenderer* SceneObjectsDraw::s_pRenderer = nullptr;
C3dDisplaySystem* SceneObjectsDraw::s_pDisplay = nullptr;
CForceObject* SceneObjectsDraw::s_pGeometryForce = nullptr;
CAnchor* SceneObjectsDraw::s_pAnchor = nullptr;
CTopoHelper* SceneObjectsDraw::s_pTopo = nullptr;
SBox SceneObjectsDraw::s_box;
std::vector<SSceneDrawEntry> SceneObjectsDraw::s_aEntries;

} // namespace

TEST_F(SceneObjectsDraw, EveryObjectDrawsWhereItStands)
{
    SetAllHidden(true);
    // The frame with everything hidden, tree still drawn. Each object is then shown by itself
    // against it, so the changes in its rectangle cannot come from a neighbour.
    const std::vector<std::uint8_t> aEmpty = DrawSceneFrame();
    for (SSceneDrawEntry& entry : s_aEntries)
    {
        SCOPED_TRACE(entry.m_strName);
        entry.m_pObject->SetHidden(false);
        const std::vector<std::uint8_t> aRgba = DrawSceneFrame();
        entry.m_pObject->SetHidden(true);
        int anRect[4];
        SceneRect(entry, anRect);
        // More than 12 of the rectangle's pixels, 2025 for a grid point, is little enough for thin
        // outlines and icons.
        EXPECT_GT(CountSceneChanges(aRgba, aEmpty, anRect[0], anRect[1], anRect[2], anRect[3]), 12);
    }
    SetAllHidden(false);
    // Selected, the projectors add their outlines and the camera its frustum.
    for (SSceneDrawEntry& entry : s_aEntries)
        entry.m_pObject->SetSelected(dynamic_cast<CProjector*>(entry.m_pObject) != nullptr ||
                                     dynamic_cast<CSceneCamera*>(entry.m_pObject) != nullptr);
    // The selected camera adds its inset, which the display system draws.
    s_pApp->m_pDisplay = s_pDisplay;
    // The picture is for looking at: the test expects that it can be saved but compares none of
    // its pixels.
    SaveScenePicture(DrawSceneFrame(), "arborvane_scene_objects.png");
    s_pApp->m_pDisplay = nullptr;
    for (SSceneDrawEntry& entry : s_aEntries)
        entry.m_pObject->SetSelected(false);
}

TEST_F(SceneObjectsDraw, NothingDrawsWhileAnImageRenders)
{
    // Must be false again at the end, as the application is shared and other tests expect their
    // helpers to be drawn.
    s_pApp->m_bRenderingImage = true;
    SetAllHidden(true);
    const std::vector<std::uint8_t> aEmpty = DrawSceneFrame();
    SetAllHidden(false);
    const std::vector<std::uint8_t> aRgba = DrawSceneFrame();
    s_pApp->m_bRenderingImage = false;
    // Not one pixel may differ. This counts on the geometry force being left out of the model,
    // since an included mesh does draw while an image renders.
    EXPECT_EQ(CountSceneChanges(aRgba, aEmpty, 0, 0, knSceneViewWidth, knSceneViewHeight), 0);
}

TEST_F(SceneObjectsDraw, HelpersDrawNothingIntoTheLightsDepthPass)
{
    // The shadow map's pass draws every object through the light's view; helpers would cast the
    // shadows of their outlines and icons onto the tree.
    auto DrawDepth = [](bool bHelpersShown, bool bDepthPass) {
        SetAllHidden(!bHelpersShown);
        // Kept hidden in all three runs, so the comparison is about the helpers and not about the
        // force's mesh.
        s_pGeometryForce->SetHidden(true);
        COffscreenGLContext& context = COffscreenGLContext::Get();
        EXPECT_TRUE(context.BindFramebuffer(knSceneViewWidth, knSceneViewHeight));
        // The state a shadow pass starts from, whatever earlier drawing left.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glViewport(0, 0, knSceneViewWidth, knSceneViewHeight);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // A copy, so that the depth pass flag does not stay set on the view the display system
        // goes on using.
        SCameraView view = *s_pDisplay->GetActiveView();
        view.m_bDepthPass = bDepthPass;
        glMatrixMode(GL_PROJECTION);
        // The attribute stack does not keep the contents of the matrices, so both are pushed and
        // popped by themselves.
        glPushMatrix();
        glLoadMatrixf(view.m_matProjection.m_afData);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadMatrixf(view.m_matView.m_afData);
        s_pDisplay->DrawDepthPass(view);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
        std::vector<std::uint8_t> aRgba(std::size_t(knSceneViewWidth) * knSceneViewHeight * 4);
        EXPECT_TRUE(context.ReadPixels(knSceneViewWidth, knSceneViewHeight, aRgba.data()));
        return aRgba;
    };
    const std::vector<std::uint8_t> aWithout = DrawDepth(false, true);
    const std::vector<std::uint8_t> aWith = DrawDepth(true, true);
    // The same pass through an ordinary view does draw them.
    const std::vector<std::uint8_t> aOrdinary = DrawDepth(true, false);
    SetAllHidden(false);
    s_pGeometryForce->SetHidden(false);
    // No change at all is allowed here. The count after it shows that the same call with an
    // ordinary view does draw the helpers, so a zero cannot come from a pass that draws nothing.
    EXPECT_EQ(CountSceneChanges(aWith, aWithout, 0, 0, knSceneViewWidth, knSceneViewHeight), 0);
    EXPECT_GT(CountSceneChanges(aOrdinary, aWithout, 0, 0, knSceneViewWidth, knSceneViewHeight), 100);
}

TEST_F(SceneObjectsDraw, IncludedGeometryForceMeshShowsInTheImageAndJoinsTheExport)
{
    // Exports the model as it stands and returns the text of the written file, so two calls with a
    // changed property between them show what that property adds. The geometry is prepared from
    // the model before its materials are built and the file is written.
    auto ExportObj = [](const QString& strPath) {
        SExportOptions options;
        options.m_bTextureSkipWriting = true;
        CTreeGeometry geometry(Model(), options);
        Model().PrepareForExport(geometry);
        EXPECT_TRUE(geometry.BuildMaterials(nullptr));
        EXPECT_TRUE(geometry.Export(strPath.toStdString()));
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().toStdString();
    };
    QTemporaryDir dir;
    const std::string strWithout = ExportObj(dir.path() + "/without.obj");
    s_pGeometryForce->FindProperty(u"Mesh:Include in model")->SetBool(true);
    s_pGeometryForce->FindProperty(u"Mesh:Material:Material")->SetInt(902);
    const std::string strWith = ExportObj(dir.path() + "/with.obj");
    auto Count = [](const std::string& strText, const char* pStart) {
        std::size_t n = 0;
        // Counts a match only at the start of a line: in "f 1" followed by a line "uf 2" the
        // second "f " comes after a u and is passed over.
        for (std::size_t i = strText.find(pStart); i != std::string::npos; i = strText.find(pStart, i + 1))
            n += i == 0 || strText[i - 1] == '\n' ? 1 : 0;
        return n;
    };
    // The cube's twelve triangles and its material join the tree.
    EXPECT_EQ(Count(strWith, "f "), Count(strWithout, "f ") + 12);
    EXPECT_NE(strWith.find("SceneRed"), std::string::npos);

    // The included mesh shows lit in its material's red, and still shows while an image renders.
    float x = 0.0f, y = 0.0f, z = 0.0f;
    SMatrix4x4 matWorld;
    s_pGeometryForce->ComputeWorldMatrix(matWorld);
    // The place comes from the force's world matrix, and the pixel checks below are made round its
    // projection.
    ASSERT_TRUE(s_pDisplay->GetActiveView()->Project(matWorld.GetTranslation(), x, y, z));
    SetAllHidden(true);
    // Drawn unselected: a new force starts selected, which would paint it in the selection colour.
    for (SSceneDrawEntry& entry : s_aEntries)
        entry.m_pObject->SetSelected(false);
    s_pGeometryForce->SetSelected(false);
    for (const bool bRendering : {false, true})
    {
        SCOPED_TRACE(bRendering);
        s_pApp->m_bRenderingImage = bRendering;
        // Only the force changes between the two frames, with the other entries hidden throughout,
        // so the difference is its mesh.
        s_pGeometryForce->SetHidden(true);
        const std::vector<std::uint8_t> aEmpty = DrawSceneFrame();
        s_pGeometryForce->SetHidden(false);
        const std::vector<std::uint8_t> aRgba = DrawSceneFrame();
        // More than a quarter of the 400 pixels round the mesh's centre have to change, which asks
        // for a filled surface and not just an outline.
        EXPECT_GT(CountSceneChanges(aRgba, aEmpty, int(x) - 10, int(y) - 10, 20, 20), 100);
        const std::uint8_t* p = &aRgba[(std::size_t(y) * knSceneViewWidth + std::size_t(x)) * 4];
        if (!bRendering)
        {
            // The material is 0.9 red and 0.1 green, so lit red must lead green by more than 40 of
            // 255. The colour is checked only in the ordinary frame; while an image renders it is
            // enough that the mesh appears.
            EXPECT_GT(p[0], p[1] + 40) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        }
    }
    s_pApp->m_bRenderingImage = false;
    SetAllHidden(false);
    // Left included, the mesh would still draw during image rendering and upset the test that
    // expects nothing there.
    s_pGeometryForce->FindProperty(u"Mesh:Include in model")->SetBool(false);
}

TEST_F(SceneObjectsDraw, LightPresetsChangeTheShadedTree)
{
    SetAllHidden(true);
    ZelLight* pLight = Model().GetLight();
    // Preset 4 is selected below, so five must exist.
    ASSERT_GE(pLight->GetPresets().size(), 5u);
    pLight->SelectPreset(0);
    const std::vector<std::uint8_t> aDefault = DrawSceneFrame();
    pLight->SelectPreset(4);
    const std::vector<std::uint8_t> aNight = DrawSceneFrame();
    // The light is shared with the other tests, so the first preset is put back once the second
    // frame is taken.
    pLight->SelectPreset(0);
    SetAllHidden(false);
    // The slender bare tree covers some three thousand pixels of the view; its shading follows the light
    // over most of them.
    EXPECT_GT(CountSceneChanges(aDefault, aNight, 0, 0, knSceneViewWidth, knSceneViewHeight), 1200);
}

TEST_F(SceneObjectsDraw, CaptureCameraShowsItsInsetWhenAskedTo)
{
    CSceneCamera* pCamera = nullptr;
    for (SSceneDrawEntry& entry : s_aEntries)
        if (auto* p = dynamic_cast<CSceneCamera*>(entry.m_pObject))
            pCamera = p;
    ASSERT_NE(pCamera, nullptr);
    // From here on the application names this display system as the active one, which the inset
    // needs in order to be drawn.
    s_pApp->m_pDisplay = s_pDisplay;
    ZelProperty* pShow = pCamera->GetCameraProperty(CSceneCamera::CP_OVERLAY_SHOW);
    int anRect[4];
    pCamera->GetOverlayRect(knSceneViewWidth, knSceneViewHeight, anRect);
    // 20 % of the view width beyond 150 pixels, plus 50; the 1080p aspect sets the height.
    EXPECT_EQ(anRect[2], int((knSceneViewWidth - 150) * 0.2f + 50.0f));
    // For a view 480 wide the inset is 330 * 0.2 + 50 = 116 wide and 116 / 1.778 = 65 high, with
    // the fraction dropped.
    EXPECT_EQ(anRect[3], int(float(anRect[2]) / (1920.0f / 1080.0f)));
    // Show value 0 follows the selection, 1 shows the inset even when the camera is not selected,
    // and 2 hides it even when it is.
    const struct
    {
        int m_nShow;
        bool m_bSelected;
        bool m_bInset;
    } aCases[] = {{0, false, false}, {0, true, true}, {1, false, true}, {2, true, false}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nShow << " " << c.m_bSelected);
        pShow->SetInt(c.m_nShow);
        pCamera->SetSelected(c.m_bSelected);
        const std::vector<std::uint8_t> aRgba = DrawSceneFrame();
        // A corner of the inset is the preview's grey clear colour, and the frame around it black.
        const std::uint8_t* p = &aRgba[(std::size_t(anRect[1] + 2) * knSceneViewWidth + std::size_t(anRect[0] + 2)) * 4];
        // Comparing with the expected flag tests both ways: the grey must be there when the inset
        // is due and must be missing when it is not.
        EXPECT_EQ(std::abs(p[0] - 77) <= 2 && std::abs(p[1] - 77) <= 2 && std::abs(p[2] - 77) <= 2, c.m_bInset)
            << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        // One pixel left of the inset and ten rows up, which falls on the frame beside the
        // picture.
        const std::uint8_t* q = &aRgba[(std::size_t(anRect[1] + 10) * knSceneViewWidth + std::size_t(anRect[0] - 1)) * 4];
        EXPECT_EQ(q[0] < 20 && q[1] < 20 && q[2] < 20, c.m_bInset);
    }
    // Value 2 with the camera unselected leaves no inset behind for later tests.
    pShow->SetInt(2);
    pCamera->SetSelected(false);
    s_pApp->m_pDisplay = nullptr;
}

TEST_F(SceneObjectsDraw, FanBladesTurnWithTheWindAndStopWithoutIt)
{
    CFan* pFan = Model().GetFan();
    ASSERT_NE(pFan, nullptr);
    pFan->FindProperty(u"Settings:Strength")->SetReal(0.5);
    pFan->FindProperty(u"Settings:Enabled")->SetBool(true);
    bool bAnimated = false;
    // Without wind the blades would stand still and the turn checked below would be 0.
    ASSERT_GT(pFan->GetHost()->GetWindStrength(bAnimated), 0.0f);
    // The blades follow the wind's time, which the tree window takes at the start of each frame.
    s_pApp->m_dTime = 10.0;
    Model().UpdateWindData(false);
    DrawSceneFrame();
    const float fBefore = pFan->GetBladeAngle();
    // A tenth of a second later. At most 90 degrees can pass in that time, less than a full turn,
    // so the angle modulo 360 still tells the whole movement.
    s_pApp->m_dTime = 10.1;
    Model().UpdateWindData(false);
    DrawSceneFrame();
    // Backwards, at up to 900 degrees a second at full strength (the strength eases towards its
    // setting, so the step is compared with the full-strength bound); seen modulo a turn.
    float fTurn = std::fmod(fBefore - pFan->GetBladeAngle(), 360.0f);
    if (fTurn < 0.0f)
        fTurn += 360.0f;
    EXPECT_GT(fTurn, 0.0f);
    EXPECT_LE(fTurn, 900.0f * 0.1f + 1e-3f);

    pFan->FindProperty(u"Settings:Enabled")->SetBool(false);
    // Read after the fan is switched off, then compared exactly after another 0.9 seconds: a
    // disabled fan may not move at all, not even while easing out.
    const float fStopped = pFan->GetBladeAngle();
    s_pApp->m_dTime = 11.0;
    Model().UpdateWindData(false);
    DrawSceneFrame();
    EXPECT_EQ(pFan->GetBladeAngle(), fStopped);
}
