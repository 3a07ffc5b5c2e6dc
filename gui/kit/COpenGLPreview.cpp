// GLEW must come before every other OpenGL header, Qt's in the widget's own header included.
#include <GL/glew.h>

#include "gui/kit/COpenGLPreview.h"
#include "render/CMapPreviewProgram.h"

#include "assets/SAssetMask.h"
#include "assets/SMeshLod.h"
#include "export/CExportManager.h"
#include "framework/SMatrix3x3.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTextureText.h"
#include "mesh/CTreeBuffer.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "render/CGLContextKeeper.h"
#include "render/CTreeBufferGL.h"
#include "render/GLEntryPoints.h"
#include "render/SShaderConstants.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr float c_fPi = 3.14159265f;

// Factor for sizes given in pixels, such as line widths and text. It is 1 while there is no
// application object.
float DisplayScale()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetDevicePixelRatio(true) : 1.0f;
}

// Null when there is no application or no open document. DrawMesh accepts that; the two material
// modes are skipped by paintGL.
CTreeModel* ActiveModel()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeDocument* pDocument = pApp != nullptr ? pApp->GetActiveDocument() : nullptr;
    return pDocument != nullptr ? &pDocument->GetModel() : nullptr;
}

bool IsExportShowingProgress()
{
    return CExportManager::Get().IsExporting();
}

// The path is relative to the folder of the executable, not to the working directory.
QString AppDataFile(const char* pName)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../app_data/Asset Bars/") +
           QString::fromLatin1(pName);
}

// Combined texture and whether the map is its alpha channel, by map slot.
struct SMapTexture
{
    int m_nTexture;
    bool m_bAlpha;
};
// The first eight slots alternate between the colour and the alpha of textures 0 to 3, so slot 5
// is the alpha of texture 2. The last four break that pattern: slots 8 and 9 are the alphas of
// textures 4 and 5, slots 10 and 11 their colours. A slot added to CAssets needs its entry here,
// or it silently reads as the colour of texture 0.
constexpr SMapTexture c_aMapTextures[CAssets::c_nTextureSlots] = {
    {0, false}, {0, true}, {1, false}, {1, true}, {2, false}, {2, true},
    {3, false}, {3, true}, {4, true},  {5, true}, {4, false}, {5, false},
};


} // namespace

// Shared by all previews. Changing it repaints nothing by itself.
bool COpenGLPreview::s_bAlignmentHelp = false;

COpenGLPreview::COpenGLPreview(QWidget* pParent) : QOpenGLWidget(pParent)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // The drawing code uses glBegin, display lists and the matrix stacks, which a core profile
    // does not have.
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    setFormat(format);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask for a height only while this flag is set in the policy; hasHeightForWidth reads
    // it back from there.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

COpenGLPreview::~COpenGLPreview()
{
    // A widget that was never shown has no valid context and so nothing to free. Otherwise the
    // context must be current for all the deletes below, including those done by the program and
    // the framebuffer.
    if (context() != nullptr && isValid())
    {
        makeCurrent();
        if (m_uiGLObject != 0)
        {
            // One field holds either a display list or a texture name. These are separate name
            // spaces in OpenGL, so the mode decides which call frees it.
            if (m_eMode == Mesh)
                glDeleteLists(m_uiGLObject, 1);
            else
                glDeleteTextures(1, &m_uiGLObject);
        }
        m_mapProgram.Release();
        m_pOffscreen.reset();
        doneCurrent();
    }
}

// Translates a map slot into the index of the combined texture that holds it, and optionally tells
// whether the map sits in the alpha channel. Out-of-range slots are clamped: -1 answers as slot 0.
// pbAlpha may be null.
int COpenGLPreview::CombinedTextureOfSlot(int nSlot, bool* pbAlpha)
{
    const SMapTexture& map = c_aMapTextures[std::clamp(nSlot, 0, CAssets::c_nTextureSlots - 1)];
    if (pbAlpha != nullptr)
        *pbAlpha = map.m_bAlpha;
    return map.m_nTexture;
}

QString COpenGLPreview::OverlapWarningText()
{
    return QStringLiteral("Overlapping UVs present, may not work with lightmaps");
}

// Nine numbers that serve two readings. The flat modes take the first as zoom 1 and the next two
// as a centred pan; mesh mode takes all nine as an identity rotation. Material mode uses the first
// two as angles and sets them itself.
void COpenGLPreview::ResetView()
{
    m_afView = {1, 0, 0, 0, 1, 0, 0, 0, 1};
}

void COpenGLPreview::SetMaterial(const CAssets::SMaterial* pMaterial)
{
    m_eMode = Material;
    m_pAsset = pMaterial;
    // Start angles in radians for the orbit in DrawMaterial: -90 and -99 degrees. With its radius
    // of 2.15 they put the eye at about (0, 2.12, -0.34). The double click restores the same pair,
    // so change both together.
    m_afView[0] = -1.5707964f;
    m_afView[1] = -1.7278761f;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

// Switches to mesh mode with the start rotation and marks the list for rebuilding at the next
// paint. A negative nLayer shows the vertices' own colours, any other value picks one of the
// level's layers.
void COpenGLPreview::SetMesh(const CAssets::SMesh* pMesh, bool bShowVertexColors, int nLayer)
{
    // The list belongs to the mesh mode; a texture of another mode is a different object.
    if (m_eMode != Mesh && m_uiGLObject != 0 && context() != nullptr && isValid())
    {
        makeCurrent();
        glDeleteTextures(1, &m_uiGLObject);
        doneCurrent();
        m_uiGLObject = 0;
    }
    m_eMode = Mesh;
    m_pAsset = pMesh;
    m_bDirty = true;
    SMatrix3x3 view;
    // The double click repeats these two rotations, so both places must agree.
    view.RotateZ(30.0f);
    view.RotateX(-30.0f);
    std::copy(std::begin(view.m_afData), std::end(view.m_afData), m_afView.begin());
    m_bShowVertexColors = bShowVertexColors;
    m_nLayer = nLayer;
    updateGeometry();
    update();
}

// Rebuilds only on a real change of level. A level outside the mesh is accepted here; ShownLod
// turns it into nothing to draw.
void COpenGLPreview::SetLod(int nLod)
{
    if (nLod != m_nLod)
        m_bDirty = true;
    m_nLod = nLod;
    update();
}

// Switches to image mode with a reset view. A display list left from mesh mode is freed first,
// because DrawImage would take any nonzero name for its texture. A texture from an earlier image
// keeps its name and is refilled at the next paint, as the dirty flag is set.
void COpenGLPreview::SetImage(const CAssets::SRoughness* pRecord)
{
    if (m_eMode == Mesh && m_uiGLObject != 0 && context() != nullptr && isValid())
    {
        makeCurrent();
        glDeleteLists(m_uiGLObject, 1);
        doneCurrent();
        m_uiGLObject = 0;
    }
    m_eMode = Image;
    m_pAsset = pRecord;
    ResetView();
    m_bDirty = true;
    updateGeometry();
    update();
}

void COpenGLPreview::SetMask(const CAssets::SMask* pRecord)
{
    // Borrows the clean-up, view reset and dirty flag from SetImage, then replaces mode and asset.
    // That order works because update only schedules a paint, so nothing is drawn in between.
    SetImage(nullptr);
    m_eMode = Mask;
    m_pAsset = pRecord;
}

void COpenGLPreview::SetMaterialMap(const CAssets::SMaterial* pMaterial, int nSlot, bool bTint)
{
    m_eMode = MaterialMap;
    m_pAsset = pMaterial;
    // DrawMaterialMap indexes its tables with this value unchecked, so the clamp here is what
    // keeps it in range.
    m_nMapSlot = std::clamp(nSlot, 0, CAssets::c_nTextureSlots - 1);
    m_bTint = bTint;
    ResetView();
    // A policy without height-for-width lets the layout choose the shape of a map preview freely,
    // unlike the other modes.
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
    updateGeometry();
    update();
}

// Takes effect only in material map mode, so it must be called after SetMaterialMap.
void COpenGLPreview::EnableMapAutoFit()
{
    if (m_eMode == MaterialMap)
        m_bMapAutoFit = true;
}

// Touches no OpenGL state, so it needs no current context. The next paint rebuilds the mesh list
// or uploads the image again.
void COpenGLPreview::MarkDirty()
{
    m_bDirty = true;
    update();
}

bool COpenGLPreview::hasHeightForWidth() const
{
    return sizePolicy().hasHeightForWidth();
}

// Height that shows the whole picture at this width, but never less than a square. A 256 by 512
// image at width 200 asks for 400, while a 512 by 256 one asks for 200. Modes without a picture, a
// hidden widget and a record without a width all get a square.
int COpenGLPreview::heightForWidth(int nWidth) const
{
    if (isHidden())
        return nWidth;
    auto Scaled = [nWidth](std::uint32_t nW, std::uint32_t nH)
    { return int(float(nWidth) * std::max(float(nH) / float(nW), 1.0f) + 0.5f); };
    if (m_eMode == Image && m_pAsset != nullptr)
    {
        const auto* pRecord = static_cast<const CAssets::SRoughness*>(m_pAsset);
        if (pRecord->m_nWidth > 0)
            return Scaled(pRecord->m_nWidth, pRecord->m_nHeight);
    }
    if (m_eMode == Mask && m_pAsset != nullptr)
    {
        const auto* pRecord = static_cast<const CAssets::SMask*>(m_pAsset);
        // Only masks of this type with loaded samples have a size worth following.
        if (pRecord->Type == 2 && pRecord->m_pSamples != nullptr && pRecord->m_nWidth > 0)
            return Scaled(pRecord->m_nWidth, pRecord->m_nHeight);
    }
    return nWidth;
}

void COpenGLPreview::initializeGL()
{
    // Comes first, since later calls such as glUseProgram go through entry points fetched at run
    // time.
    InitializeGLEntryPoints();
    if (!m_visualAids.IsLoaded())
        m_visualAids.Load(AppDataFile("mesh_visual_aids.tga").toStdString(), true);
}

// Qt passes logical sizes while the viewport needs device pixels: 101 at a ratio of 1.5 becomes
// 152. The minimum of 1 protects the divisions by these fields. Drawing reads the fields and not
// the widget's size, which lets RenderToPixmap substitute its own.
void COpenGLPreview::resizeGL(int nWidth, int nHeight)
{
    const double fRatio = devicePixelRatioF();
    m_nPixelWidth = std::max(1, int(std::lround(fRatio * nWidth)));
    m_nPixelHeight = std::max(1, int(std::lround(fRatio * nHeight)));
}

void COpenGLPreview::DrawCheckerboard()
{
    // Cells are 7 pixels wide and their count is rounded to the nearest: 100 pixels give 14
    // columns, 104 give 15. Cells with an even index sum are not drawn and show the clear colour.
    const int nColumns = int(float(m_nPixelWidth) / 7.0f + 0.5f);
    const int nRows = int(float(m_nPixelHeight) / 7.0f + 0.5f);
    glColor4f(0.29803923f, 0.29803923f, 0.29803923f, 1.0f);
    glBegin(GL_QUADS);
    for (int i = 0; i < nColumns; ++i)
    {
        for (int j = 0; j < nRows; ++j)
        {
            if ((i + j) % 2 == 0)
                continue;
            glVertex2f(7.0f * float(i), 7.0f * float(j));
            glVertex2f(7.0f * float(i + 1), 7.0f * float(j));
            glVertex2f(7.0f * float(i + 1), 7.0f * float(j + 1));
            glVertex2f(7.0f * float(i), 7.0f * float(j + 1));
        }
    }
    glEnd();
}

// Paints the background in pixel coordinates, then hands over to the drawer of the current mode
// with both matrices reset. Qt calls it for the widget, and RenderToPixmap calls it directly with
// another framebuffer bound. The context must be current in both cases.
void COpenGLPreview::paintGL()
{
    // Only the enable flags and the lighting state come back at the end. Matrices, viewport, depth
    // function, depth mask and polygon mode are not covered, so drawers that change the last two
    // must reset them.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_NORMALIZE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glUseProgram(0);
    glClearColor(0.21960784f, 0.21960784f, 0.21960784f, 1.0f);
    glViewport(0, 0, m_nPixelWidth, m_nPixelHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, m_nPixelWidth - 1.0, -1.0, m_nPixelHeight - 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawCheckerboard();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // During an export only the background is painted, and neither the model nor the asset is
    // read.
    if (!IsExportShowingProgress())
    {
        CTreeModel* pModel = ActiveModel();
        switch (m_eMode)
        {
        case Material:
            if (pModel != nullptr)
                DrawMaterial(*pModel);
            break;
        case Mesh:
            // A null model is fine here: it only decides between quads and triangles.
            DrawMesh(pModel);
            break;
        case Image:
        case Mask:
            DrawImage();
            break;
        case MaterialMap:
            if (pModel != nullptr)
                DrawMaterialMap(*pModel);
            break;
        }
    }
    glUseProgram(0);
    glPopAttrib();
}

// Centres the largest square in the widget: 300 by 200 pixels give a side of 200 starting at x 50.
// The 3D views rely on it, as their projections use an aspect ratio of 1.
void COpenGLPreview::SquareViewport()
{
    const int nSide = std::min(m_nPixelWidth, m_nPixelHeight);
    glViewport((m_nPixelWidth - nSide) / 2, (m_nPixelHeight - nSide) / 2, nSide, nSide);
}

void COpenGLPreview::DrawMaterial(CTreeModel& model)
{
    const auto* pMaterial = static_cast<const CAssets::SMaterial*>(m_pAsset);
    if (pMaterial == nullptr)
        return;
    SquareViewport();
    const float fAzimuth = m_afView[0];
    const float fElevation = m_afView[1];
    // Point on a sphere around the origin, the second angle being measured from the z axis. The up
    // vector is z, so the eye must not reach that axis; the drag handler's limits keep it away.
    const float afEye[3] = {2.15f * std::cos(fAzimuth) * std::sin(fElevation),
                            2.15f * std::sin(fAzimuth) * std::sin(fElevation), 2.15f * std::cos(fElevation)};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 0.001, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(afEye[0], afEye[1], afEye[2], 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    glEnable(GL_DEPTH_TEST);
    // A mesh list shown earlier in this context may have left the depth function at GL_LEQUAL,
    // which paintGL does not restore.
    glDepthFunc(GL_LESS);

    // One shape for every preview of the process.
    static CTreeBuffer s_shape(1024, 1024);
    // Read once: a missing or damaged file is reported by the reader once, not at every paint.
    static bool s_bShapeRead = false;
    if (!s_bShapeRead)
    {
        // Set before the attempt, so a failed load also counts as read. The shape then stays empty
        // and each paint leaves at the geometry check below.
        s_bShapeRead = true;
        SSkinMesh skin;
        if (skin.LoadBinary(AppDataFile("material_tex.skd")) && skin.m_uiNumVertices > 0 && skin.m_uiNumIndices > 0)
        {
            SMatrix4x4 transform;
            transform.RotateAxis(SVector3(1.0f, 0.0f, 0.0f), -27.0f);
            for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            {
                SVector3& p = skin.m_pVertices[i].m_vecPosition;
                // Each vertex is shifted first and then turned about the x axis. This happens in
                // the loaded skin, before CopySkin takes it over.
                p = transform.TransformPoint(p + SVector3(0.0f, -0.125f, -1.0f));
            }
            s_shape.CopySkin(skin, 0, false);
            s_shape.Finish();
        }
    }
    if (!s_shape.HasGeometry())
        return;
    CAssets* pAssets = model.GetAssets();
    // The preview holds its asset as const, but refreshing needs a mutable material, hence the
    // cast. It runs before the program is chosen, so the draw sees refreshed textures.
    if (pAssets != nullptr)
        pAssets->RefreshMaterialTextures(const_cast<CAssets::SMaterial&>(*pMaterial));
    model.UseMaterialPreviewProgram(pMaterial->ID, afEye);
    CTreeBufferGL::FinishVBOs(s_shape);
    CTreeBufferGL::Draw(s_shape);
    glUseProgram(0);
}

// The level to draw, or null when the mode is not mesh, no mesh is set, the level number is out of
// range or the level has no indices. The pointer leads into the mesh's own vector, so it should
// not outlive a change to that mesh.
const CAssets::SMeshLod* COpenGLPreview::ShownLod() const
{
    const auto* pMesh = static_cast<const CAssets::SMesh*>(m_pAsset);
    if (m_eMode != Mesh || pMesh == nullptr || m_nLod < 0 || m_nLod >= int(pMesh->m_vLods.size()))
        return nullptr;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[size_t(m_nLod)];
    return lod.Indices.empty() ? nullptr : &lod;
}

// Records the shown level, its optional outline and its anchor points into a display list, scaled
// to a unit sphere around the origin. It also sets the pivot that DrawMesh uses for the axes. The
// context must be current; on failure the list name stays 0.
void COpenGLPreview::BuildMeshList(CTreeModel* pModel)
{
    if (m_uiGLObject != 0)
        glDeleteLists(m_uiGLObject, 1);
    m_uiGLObject = 0;
    m_fMeshScale = 0.0f;
    m_afPivot = {0.0f, 0.0f, 0.0f};
    // Cleared before the early returns, so an empty level is not tried again at every paint.
    m_bDirty = false;
    const CAssets::SMeshLod* pLod = ShownLod();
    if (pLod == nullptr)
        return;
    const auto* pMesh = static_cast<const CAssets::SMesh*>(m_pAsset);
    const CAssets::SMeshLod& lod = *pLod;

    // Every level is framed as level 0, so switching levels keeps the view still.
    const CAssets::SMeshLod& frame = !pMesh->m_vLods[0].Vertices.empty() ? pMesh->m_vLods[0] : lod;
    SVector3 vMin(1e30f, 1e30f, 1e30f);
    SVector3 vMax(-1e30f, -1e30f, -1e30f);
    for (const SMeshLodVertex& v : frame.Vertices)
    {
        vMin = SVector3(std::min(vMin.x, v.Position.x), std::min(vMin.y, v.Position.y), std::min(vMin.z, v.Position.z));
        vMax = SVector3(std::max(vMax.x, v.Position.x), std::max(vMax.y, v.Position.y), std::max(vMax.z, v.Position.z));
    }
    SVector3 vCentre(0.0f, 0.0f, 0.0f);
    // Infinite or NaN positions would spoil the centre, so such a mesh is framed around its own
    // origin.
    if (!frame.Vertices.empty() && std::isfinite(vMin.x + vMax.x + vMin.y + vMax.y + vMin.z + vMax.z))
        vCentre = (vMin + vMax) * 0.5f;
    // The radius reaches to the farthest vertex from the box centre, so the mesh fits the unit
    // sphere in every rotation. A radius of 5 gives a scale of 0.2; a single point gives 0 and not
    // a division by zero.
    float fRadius = 0.0f;
    for (const SMeshLodVertex& v : frame.Vertices)
        fRadius = std::max(fRadius, (v.Position - vCentre).Length());
    const float fScale = fRadius > 0.0f ? 1.0f / fRadius : 0.0f;
    m_fMeshScale = fScale;
    // Where the mesh's own origin lands after centring and scaling. A centre at z 4 with scale 0.2
    // puts it at z -0.8.
    m_afPivot = {-fScale * vCentre.x, -fScale * vCentre.y, -fScale * vCentre.z};

    // Quads need both the model's setting and quad indices in this level; otherwise the triangles
    // are drawn.
    const bool bQuads = pModel != nullptr && pModel->IsLeafGeometryQuads() && !lod.QuadIndices.empty();
    const std::vector<std::int32_t>& aIndices = bQuads ? lod.QuadIndices : lod.Indices;
    const GLenum ePrimitive = bQuads ? GL_QUADS : GL_TRIANGLES;
    const int nVertices = int(lod.Vertices.size());
    // Sends the geometry once for the filled pass and once for the outline. Indices outside the
    // vertex array are skipped, so damaged data cannot read past it. Colour and normal go before
    // the position, because glVertex takes the values current at that moment.
    auto Emit = [&](bool bColours, bool bNormals)
    {
        glBegin(ePrimitive);
        for (std::int32_t nIndex : aIndices)
        {
            if (nIndex < 0 || nIndex >= nVertices)
                continue;
            const SMeshLodVertex& v = lod.Vertices[size_t(nIndex)];
            if (bColours)
            {
                float fValue = 0.0f;
                // Red spans 0.2 to 1.0 and the other two 0.2 to 0.5, so a layer value of 0 is dark
                // grey and 1 is light red (1, 0.5, 0.5). Vertices without a value in the layer get
                // the dark grey.
                if (m_nLayer < 0)
                    glColor3f(0.2f + 0.8f * v.Color.x, 0.2f + 0.3f * v.Color.y, 0.2f + 0.3f * v.Color.z);
                else if (m_nLayer < int(lod.Layers.size()) && size_t(nIndex) < lod.Layers[size_t(m_nLayer)].size())
                {
                    fValue = lod.Layers[size_t(m_nLayer)][size_t(nIndex)];
                    glColor3f(0.2f + 0.8f * fValue, 0.2f + 0.3f * fValue, 0.2f + 0.3f * fValue);
                }
                else
                    glColor3f(0.2f, 0.2f, 0.2f);
            }
            if (bNormals)
                glNormal3f(v.Normal.x, v.Normal.y, v.Normal.z);
            glVertex3f(v.Position.x, v.Position.y, v.Position.z);
        }
        glEnd();
    };

    m_uiGLObject = glGenLists(1);
    if (m_uiGLObject == 0)
        return;
    // GL_COMPILE only records. The state changes below run at each glCallList, so any option read
    // here needs a rebuild to show.
    glNewList(m_uiGLObject, GL_COMPILE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHT0);
    // The scale below also shrinks the normals; without renormalizing, the lighting would come out
    // wrong for any mesh whose scale is not 1.
    glEnable(GL_NORMALIZE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    const GLfloat afDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat afAmbient[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    const GLfloat afNone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const GLfloat afBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // No position is set for this light, so OpenGL's default applies: a directional light along
    // the view axis that stays with the camera.
    glLightfv(GL_LIGHT0, GL_DIFFUSE, afDiffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, afAmbient);
    glLightfv(GL_LIGHT0, GL_SPECULAR, afNone);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, afDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afBlack);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, afBlack);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 30.0f);
    if (m_bShowVertexColors)
    {
        // The tracked parameters are chosen before tracking is enabled, because enabling it copies
        // the current colour into them at once.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
    glPushMatrix();
    // OpenGL applies the last transform first: a vertex is moved by minus the centre and then
    // scaled.
    glScalef(fScale, fScale, fScale);
    glTranslatef(-vCentre.x, -vCentre.y, -vCentre.z);
    // This grey shows only when lighting is off. With lighting on, the material set above counts
    // unless colour tracking is enabled.
    const float fGrey = m_bShowVertexColors ? 1.0f : 0.75f;
    glColor4f(fGrey, fGrey, fGrey, 1.0f);
    // Pushes the filled faces slightly back in depth, so the outline drawn at the same positions
    // is not broken up by them.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.5f, 1.0f);
    Emit(m_bShowVertexColors, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (m_bScribed)
    {
        // With lighting on, the black colour below would be ignored.
        glDisable(GL_LIGHTING);
        // Lets lines pass at equal depth.
        glDepthFunc(GL_LEQUAL);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        Emit(false, false);
        // Polygon mode is not among the state paintGL restores, so it must go back to filled here.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    if (!lod.Anchors.empty())
    {
        // The first pass ignores depth, so anchors behind the surface are drawn too, at alpha
        // 0.35. The second draws them at full alpha where the depth test lets them through.
        for (int nPass = 0; nPass < 2; ++nPass)
        {
            if (nPass == 0)
                glDisable(GL_DEPTH_TEST);
            else
                glEnable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            // The second pass turns depth writes on again. Left off, they would also keep the next
            // glClear from clearing the depth buffer.
            glDepthMask(nPass == 0 ? GL_FALSE : GL_TRUE);
            glColor4f(0.0f, 1.0f, 0.0f, nPass == 0 ? 0.35f : 1.0f);
            glBegin(GL_POINTS);
            for (const SMeshAnchor& anchor : lod.Anchors)
            {
                // An anchor names the first of three consecutive entries in the triangle indices,
                // even when the surface is drawn as quads. Its base point holds the weights of the
                // three corners: (0.5, 0.5, 0) is the middle of the first edge. Anchors with an
                // index out of range are left out.
                const int p = anchor.FirstIndex;
                if (p < 0 || p + 2 >= int(lod.Indices.size()))
                    continue;
                SVector3 vPoint(0.0f, 0.0f, 0.0f);
                const float afWeights[3] = {anchor.BasePoint.x, anchor.BasePoint.y, anchor.BasePoint.z};
                bool bValid = true;
                for (int k = 0; k < 3; ++k)
                {
                    const int nVertex = lod.Indices[size_t(p + k)];
                    if (nVertex < 0 || nVertex >= nVertices)
                        bValid = false;
                    else
                        vPoint = vPoint + lod.Vertices[size_t(nVertex)].Position * afWeights[k];
                }
                if (bValid)
                    glVertex3f(vPoint.x, vPoint.y, vPoint.z);
            }
            glEnd();
        }
    }
    glPopMatrix();
    glEndList();
}

void COpenGLPreview::DrawMesh(CTreeModel* pModel)
{
    const float fScale = DisplayScale();
    // Line width and point size are set outside the list, so a new display scale takes effect
    // without a rebuild. Points are 12 pixels wide at scale 1 and 24 at scale 2.
    glLineWidth(fScale);
    glPointSize(12.0f * fScale);
    if (m_bDirty)
        BuildMeshList(pModel);
    const auto* pMesh = static_cast<const CAssets::SMesh*>(m_pAsset);
    if (m_uiGLObject == 0)
    {
        // The missing mark is for a level that names a file but gave no list. Levels without a
        // file name, and collections, just show the background.
        if (pMesh != nullptr && m_nLod >= 0 && m_nLod < int(pMesh->m_vLods.size()) &&
            !pMesh->m_vLods[size_t(m_nLod)].Filename.empty() && !pMesh->Collection)
        {
            SquareViewport();
            DrawMissingGlyph();
        }
        return;
    }
    if (m_bShowUniqueUvs)
        DrawUniqueUvs();
    else
    {
        SquareViewport();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The eye sits 2 pi, about 6.28, from the centre. From there the unit sphere spans about
        // 9.2 degrees to each side, just inside the 10 degrees of this projection, so a turned
        // mesh is not cut off.
        gluPerspective(20.0, 1.0, 0.01, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The camera turns with the view: eye and up are the view's images of a fixed pair.
        SMatrix3x3 view;
        std::copy(m_afView.begin(), m_afView.end(), view.m_afData);
        const SVector3 vEye = view.Transform(SVector3(0.0f, -2.0f * c_fPi, 0.0f));
        const SVector3 vUp = view.Transform(SVector3(0.0f, 0.0f, 1.0f));
        gluLookAt(vEye.x, vEye.y, vEye.z, 0.0, 0.0, 0.0, vUp.x, vUp.y, vUp.z);
        // Lighting and culling are set outside the list, so toggling them needs only a repaint.
        if (m_bLit)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        if (m_bCullBackfaces)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        if (GLEW_ARB_multisample)
            glEnable(GL_MULTISAMPLE_ARB);
        glCallList(m_uiGLObject);
        // With lighting and depth test off, the axes keep their plain colours and are drawn over
        // the mesh. They start at the mesh's own origin, and each direction doubles as its colour:
        // x red, y green, z blue.
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glBegin(GL_LINES);
        const float afAxes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (const auto& axis : afAxes)
        {
            glColor3f(axis[0], axis[1], axis[2]);
            glVertex3f(m_afPivot[0], m_afPivot[1], m_afPivot[2]);
            glVertex3f(m_afPivot[0] + 0.25f * axis[0], m_afPivot[1] + 0.25f * axis[1], m_afPivot[2] + 0.25f * axis[2]);
        }
        glEnd();
        if (s_bAlignmentHelp)
        {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
            glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
            glEnable(GL_TEXTURE_2D);
            // The help quad is 2 wide and 4 high in the x-z plane through the pivot. Without
            // culling it can be seen from both sides.
            glDisable(GL_CULL_FACE);
            m_visualAids.Bind();
            glBegin(GL_QUADS);
            glTexCoord2f(0.0f, 0.0f);
            glVertex3f(m_afPivot[0] - 1.0f, m_afPivot[1], m_afPivot[2] - 2.0f);
            glTexCoord2f(1.0f, 0.0f);
            glVertex3f(m_afPivot[0] + 1.0f, m_afPivot[1], m_afPivot[2] - 2.0f);
            glTexCoord2f(1.0f, 1.0f);
            glVertex3f(m_afPivot[0] + 1.0f, m_afPivot[1], m_afPivot[2] + 2.0f);
            glTexCoord2f(0.0f, 1.0f);
            glVertex3f(m_afPivot[0] - 1.0f, m_afPivot[1], m_afPivot[2] + 2.0f);
            glEnd();
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_BLEND);
        }
    }
    if (pMesh != nullptr && !pMesh->m_bNoOverlappingUVs)
        DrawOverlapWarning();
}

// Draws the triangles' second texture coordinates as a white wireframe on black, in place of the
// 3D view. It clears what paintGL has drawn so far and fills the whole widget.
void COpenGLPreview::DrawUniqueUvs()
{
    glViewport(0, 0, m_nPixelWidth, m_nPixelHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const CAssets::SMeshLod* pLod = ShownLod();
    if (pLod == nullptr)
        return;
    const CAssets::SMeshLod& lod = *pLod;
    // The polygon bit brings back the filled mode at the pop; paintGL's own push does not include
    // it.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 1.0f, 1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    float afMin[2] = {1e30f, 1e30f};
    float afMax[2] = {-1e30f, -1e30f};
    for (std::int32_t nIndex : lod.Indices)
    {
        if (nIndex < 0 || nIndex >= int(lod.Vertices.size()))
            continue;
        for (int k = 0; k < 2; ++k)
        {
            afMin[k] = std::min(afMin[k], lod.Vertices[size_t(nIndex)].TexCoord2[size_t(k)]);
            afMax[k] = std::max(afMax[k], lod.Vertices[size_t(nIndex)].TexCoord2[size_t(k)]);
        }
    }
    // The larger extent is used for both axes, so u and v share one range. With u from 0 to 1 and
    // v from 0 to 0.5 the upper half stays empty. Without a usable index the extents stay
    // negative, and a single point gives 0; both skip the drawing.
    const float fSide = std::max(afMax[0] - afMin[0], afMax[1] - afMin[1]);
    if (fSide > 0.0f)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(afMin[0], afMin[0] + fSide, afMin[1], afMin[1] + fSide);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glBegin(GL_TRIANGLES);
        for (std::int32_t nIndex : lod.Indices)
        {
            if (nIndex >= 0 && nIndex < int(lod.Vertices.size()))
                glVertex2f(lod.Vertices[size_t(nIndex)].TexCoord2[0], lod.Vertices[size_t(nIndex)].TexCoord2[1]);
        }
        glEnd();
    }
    glPopAttrib();
}

// Lays a half-transparent band along the bottom edge with the warning on it. It resets viewport
// and matrices itself, so it works after either mesh view, and must come last to stay on top.
void COpenGLPreview::DrawOverlapWarning()
{
    const float x = DisplayScale();
    glPushAttrib(GL_ENABLE_BIT);
    glViewport(0, 0, m_nPixelWidth, m_nPixelHeight);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, m_nPixelWidth, 0.0, m_nPixelHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(float(m_nPixelWidth), 0.0f);
    // The band is cut to whole pixels: 37 at a scale of 1.5.
    glVertex2f(float(m_nPixelWidth), float(int(25.0f * x)));
    glVertex2f(0.0f, float(int(25.0f * x)));
    glEnd();
    // Without an initialized text system the band is still drawn, just empty.
    if (ZelTextureText::IsInitialized())
    {
        ZelTextureText text;
        text.SetSize(15.0f * x);
        text.SetAlignment(10);
        glColor4f(1.0f, 0.6f, 0.2f, 1.0f);
        ZelTextureText::BeginDraw(true);
        glPushMatrix();
        glTranslatef(float(m_nPixelWidth) / 2.0f, 5.0f * x, 0.0f);
        // The byte array is kept in a variable so that the pointer passed to Draw stays valid
        // during the call.
        const QByteArray baText = OverlapWarningText().toLatin1();
        text.Draw(baText.constData(), 0.0f);
        glPopMatrix();
    }
    glPopAttrib();
}

// Computes the half extents of a projection that fits the picture, a square from -1 to 1, into the
// widget undistorted, and limits the pan. A 100 by 50 picture in 200 by 200 pixels has ratios 2
// and 4, so the extents are 1 and 2: full width, half the height. The limited pan is written back
// to the view, so a drag past the edge does not build up.
void COpenGLPreview::FitFlatView(float fPictureWidth, float fPictureHeight, float& fExtentX, float& fExtentY)
{
    const float rx = float(m_nPixelWidth) / std::max(fPictureWidth, 1.0f);
    const float ry = float(m_nPixelHeight) / std::max(fPictureHeight, 1.0f);
    if (ry > rx)
    {
        fExtentX = 1.0f;
        fExtentY = ry / rx;
    }
    else
    {
        fExtentX = rx / ry;
        fExtentY = 1.0f;
    }
    const float fZoom = m_afView[0];
    // Pan is allowed only as far as the zoomed picture exceeds the view. With extent 1, zoom 1
    // gives 0 and zoom 4 gives 0.75; DrawMaterialMap multiplies that by the zoom, a shift of 3
    // that brings the picture's edge at 4 to the view's edge at 1. Division is fine because zoom
    // is kept at 1 or more.
    const float gx = std::max(fZoom - fExtentX, 0.0f) / fExtentX / fZoom;
    const float gy = std::max(fZoom - fExtentY, 0.0f) / fExtentY / fZoom;
    m_afView[1] = std::clamp(m_afView[1], -gx, gx);
    m_afView[2] = std::clamp(m_afView[2], -gy, gy);
}

void COpenGLPreview::DrawImage()
{
    const float* pSamples = nullptr;
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    const std::string* pFile = nullptr;
    if (m_pAsset == nullptr)
        return;
    if (m_eMode == Image)
    {
        const auto* pRecord = static_cast<const CAssets::SRoughness*>(m_pAsset);
        pSamples = pRecord->m_pSamples;
        nWidth = pRecord->m_nWidth;
        nHeight = pRecord->m_nHeight;
        pFile = &pRecord->Filename;
    }
    else
    {
        const auto* pRecord = static_cast<const CAssets::SMask*>(m_pAsset);
        pSamples = pRecord->m_pSamples;
        nWidth = pRecord->m_nWidth;
        nHeight = pRecord->m_nHeight;
        pFile = &pRecord->Filename;
    }
    // No samples but a file name means the picture could not be shown, so the missing mark
    // appears. Without a name the background stays.
    if (pSamples == nullptr || nWidth == 0 || nHeight == 0)
    {
        if (!pFile->empty())
        {
            SquareViewport();
            DrawMissingGlyph();
        }
        return;
    }
    if (m_uiGLObject == 0 || m_bDirty)
    {
        // The product is formed in size_t, so large pictures do not overflow 32 bits.
        std::vector<std::uint8_t> acBytes(size_t(nWidth) * nHeight);
        // Converts by truncation: 0.5 becomes 127.
        for (size_t i = 0; i < acBytes.size(); ++i)
            acBytes[i] = std::uint8_t(int(pSamples[i] * 255.0f));
        if (m_uiGLObject == 0)
            glGenTextures(1, &m_uiGLObject);
        glBindTexture(GL_TEXTURE_2D, m_uiGLObject);
        // Rows are packed without gaps. The default alignment of 4 would expect a row of 5 bytes
        // to take 8 and skew the picture.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_LUMINANCE, GLint(nWidth), GLint(nHeight), GL_LUMINANCE, GL_UNSIGNED_BYTE,
                          acBytes.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // From here on paints reuse the texture until a setter or MarkDirty asks for a new upload.
        m_bDirty = false;
    }
    float ex = 1.0f;
    float ey = 1.0f;
    FitFlatView(float(nWidth), float(nHeight), ex, ey);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-ex, ex, -ey, ey, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(ex * m_afView[1], ey * m_afView[2], 0.0f);
    glScalef(m_afView[0], m_afView[0], 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_uiGLObject);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawTexturedSquare();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}


// Shows one map of a material out of the combined texture that contains it. A failed load shows
// the missing mark; a disabled slot, or one with neither a generator type nor a file name, leaves
// only the background.
void COpenGLPreview::DrawMaterialMap(CTreeModel& model)
{
    auto* pMaterial = const_cast<CAssets::SMaterial*>(static_cast<const CAssets::SMaterial*>(m_pAsset));
    CAssets* pAssets = model.GetAssets();
    if (pMaterial == nullptr || pAssets == nullptr)
        return;
    const CAssets::STextureSlot& slot = pMaterial->Maps[size_t(m_nMapSlot)];
    if (slot.m_bLoadFailed)
    {
        glViewport(0, 0, m_nPixelWidth, m_nPixelHeight);
        DrawMissingGlyph();
        return;
    }
    if (!slot.TexEnabled || (slot.Generate->Type == 0 && slot.TexFilename.empty()))
        return;
    pAssets->RefreshMaterialTextures(*pMaterial);
    const SMapTexture map = c_aMapTextures[m_nMapSlot];
    // Sizes below 1 are raised to 1, as they are divided by next.
    const float fWidth = std::max(slot.TexSizeX, 1.0f);
    const float fHeight = std::max(slot.TexSizeY, 1.0f);
    const float rx = float(m_nPixelWidth) / fWidth;
    const float ry = float(m_nPixelHeight) / fHeight;
    // Worked out again at each paint, so it overrides any zoom set with the mouse. A 512 by 64 map
    // in 200 by 200 pixels has a ratio of 8 and gets zoom 8, which fills the height and leaves the
    // length to panning. Below a ratio of 3 the whole map is shown.
    if (m_bMapAutoFit)
    {
        const float fRatio = std::max(rx, ry) / std::min(rx, ry);
        m_afView[0] = fRatio < 3.0f ? 1.0f : fRatio;
    }
    float ex = 1.0f;
    float ey = 1.0f;
    FitFlatView(fWidth, fHeight, ex, ey);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-ex, ex, -ey, ey, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Scale comes before the translation, so the pan is multiplied by the zoom. The limits from
    // FitFlatView count on that.
    glScalef(m_afView[0], m_afView[0], 1.0f);
    glTranslatef(ex * m_afView[1], ey * m_afView[2], 0.0f);

    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    BindTexture2D(pMaterial->m_aCombinedTextures[size_t(map.m_nTexture)], 0, false, false);
    // Clamping keeps the filter from mixing in colours from the opposite edge. The wrap mode
    // belongs to the texture object, which other draws of the material share, so it is set back to
    // repeat after the square and before the texture is unbound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    float afTint[3] = {1.0f, 1.0f, 1.0f};
    if (m_bTint)
    {
        // A map in the alpha channel has a single value, so the first colour component tints all
        // three channels.
        afTint[0] = slot.ColorX;
        afTint[1] = map.m_bAlpha ? slot.ColorX : slot.ColorY;
        afTint[2] = map.m_bAlpha ? slot.ColorX : slot.ColorZ;
    }
    // If the program cannot be used, the fixed pipeline multiplies the texture by the tint.
    if (!m_mapProgram.Use(slot, map.m_bAlpha, m_nMapSlot == 2, afTint))
        glColor3f(afTint[0], afTint[1], afTint[2]);
    DrawTexturedSquare();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

// Covers -1 to 1 on both axes, with texture row 0 at the bottom. Size, position and colour come
// from the caller's matrices and state.
void COpenGLPreview::DrawTexturedSquare()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
}

// Draws a red X. It sets both matrices itself, so the caller only chooses the viewport: a square
// one keeps the proportions, a full one stretches them.
void COpenGLPreview::DrawMissingGlyph()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glScalef(0.4f, 0.6f, 1.0f);
    glColor4f(0.8f, 0.2f, 0.2f, 1.0f);
    // The first four triangles are the slanted outer sides, narrowing from 1 to 0.3 at mid height.
    // The other three fill the middle and leave a notch at the top and bottom.
    static const float c_afTriangles[7][6] = {
        {-1, 1, -0.3f, 1, -0.3f, 0},   {-1, -1, -0.3f, -1, -0.3f, 0}, {1, 1, 0.3f, 1, 0.3f, 0},
        {1, -1, 0.3f, -1, 0.3f, 0},    {0.3f, 1, 0.3f, -1, -0.3f, 0}, {-0.3f, 1, -0.3f, 0, 0, 0.5f},
        {-0.3f, -1, -0.3f, 0, 0, -0.5f},
    };
    glBegin(GL_TRIANGLES);
    for (const auto& t : c_afTriangles)
    {
        glVertex2f(t[0], t[1]);
        glVertex2f(t[2], t[3]);
        glVertex2f(t[4], t[5]);
    }
    glEnd();
}

// Builds the context menu with one checkable entry per display flag. The third column marks flags
// that are compiled into the list and so need a rebuild; the others are read at each paint.
std::unique_ptr<QMenu> COpenGLPreview::MakeMeshMenu()
{
    auto pMenu = std::make_unique<QMenu>(this);
    struct SOption
    {
        const char* m_pText;
        bool* m_pFlag;
        bool m_bRebuild;
    };
    const SOption aOptions[] = {{"Lit", &m_bLit, false},
                                {"Cull backfaces", &m_bCullBackfaces, false},
                                {"Scribed", &m_bScribed, true},
                                {"Show vertex colors", &m_bShowVertexColors, true},
                                {"Show unique uvs", &m_bShowUniqueUvs, false}};
    for (const SOption& option : aOptions)
    {
        QAction* pAction = pMenu->addAction(QString::fromLatin1(option.m_pText));
        pAction->setCheckable(true);
        pAction->setChecked(*option.m_pFlag);
        // Copied for the lambda, because the option array is gone once this function returns,
        // while the flags live in the widget.
        bool* pFlag = option.m_pFlag;
        const bool bRebuild = option.m_bRebuild;
        connect(pAction, &QAction::triggered, this,
                [this, pFlag, bRebuild]()
                {
                    *pFlag = !*pFlag;
                    if (bRebuild)
                        m_bDirty = true;
                    update();
                });
    }
    return pMenu;
}

void COpenGLPreview::mousePressEvent(QMouseEvent* pEvent)
{
    // A clickable preview acts as a button: the press emits the signal, and no drag or menu
    // begins.
    if (m_bClickable)
    {
        emit Clicked();
        return;
    }
    // The first move is measured from here.
    m_lastMouse = pEvent->position().toPoint();
    if (pEvent->button() == Qt::RightButton && m_eMode == Mesh)
    {
        std::unique_ptr<QMenu> pMenu = MakeMeshMenu();
        // Blocks until the menu closes. The chosen action has changed its flag by then.
        pMenu->exec(pEvent->globalPosition().toPoint());
        update();
    }
}

// Turns a drag into a view change for the current mode. Material and mesh turn with any held
// button; flat views pan with the left or middle button and zoom with both together.
void COpenGLPreview::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint position = pEvent->position().toPoint();
    const int dx = position.x() - m_lastMouse.x();
    const int dy = position.y() - m_lastMouse.y();
    m_lastMouse = position;
    bool bReversePanning = false;
    bool bReverseRotating = false;
    bool bReverseZooming = false;
    GetAppOptionFlags(bReversePanning, bReverseRotating, bReverseZooming);
    const Qt::MouseButtons eButtons = pEvent->buttons();
    if (m_eMode == Material)
    {
        setCursor(Qt::SizeAllCursor);
        m_afView[0] += -0.01f * float(dx);
        // The limits are -135 and -18 degrees, clear of 0 and -180, where the eye would lie on the
        // up axis.
        m_afView[1] = std::clamp(m_afView[1] + 0.01f * float(dy), -2.3561945f, -0.31415927f);
    }
    else if (m_eMode == Mesh)
    {
        setCursor(Qt::SizeAllCursor);
        SMatrix3x3 view;
        std::copy(m_afView.begin(), m_afView.end(), view.m_afData);
        view.RotateX(-0.5f * float(dy));
        view.RotateZ(-0.5f * float(dx));
        // Removes the rounding errors that many small rotations add up, which would slowly skew
        // the view.
        view.Orthonormalize();
        std::copy(std::begin(view.m_afData), std::end(view.m_afData), m_afView.begin());
    }
    else if ((eButtons & Qt::LeftButton) && (eButtons & Qt::MiddleButton))
    {
        setCursor(Qt::SizeVerCursor);
        const float fStep = 0.01f * float(dy) * (bReverseZooming ? -1.0f : 1.0f);
        // Dragging 100 pixels changes the zoom by 1. It stops at 1, where the whole picture is
        // visible.
        m_afView[0] = std::max(1.0f, m_afView[0] + fStep);
    }
    else if (eButtons & (Qt::LeftButton | Qt::MiddleButton))
    {
        setCursor(Qt::SizeAllCursor);
        // The view is two extents wide, and dividing by the zoom cancels the scaling in
        // DrawMaterialMap. At zoom 4, 100 of 200 pixels add 0.25, which becomes a shift of one
        // extent, half the view.
        const float k = (2.0f / m_afView[0]) * (bReversePanning ? -1.0f : 1.0f);
        m_afView[1] += k * float(dx) / float(m_nPixelWidth);
        // Subtracted because widget y grows downwards and OpenGL y upwards.
        m_afView[2] -= k * float(dy) / float(m_nPixelHeight);
    }
    update();
}

void COpenGLPreview::mouseReleaseEvent(QMouseEvent* /*pEvent*/)
{
    setCursor(Qt::ArrowCursor);
    update();
}

// Returns to the start view. The reset alone is right for the flat modes; the other two then
// overwrite it with the values their setters use.
void COpenGLPreview::mouseDoubleClickEvent(QMouseEvent* /*pEvent*/)
{
    ResetView();
    if (m_eMode == Material)
    {
        m_afView[0] = -1.5707964f;
        m_afView[1] = -1.7278761f;
    }
    else if (m_eMode == Mesh)
    {
        SMatrix3x3 view;
        view.RotateZ(30.0f);
        view.RotateX(-30.0f);
        std::copy(std::begin(view.m_afData), std::end(view.m_afData), m_afView.begin());
    }
    update();
}

void COpenGLPreview::wheelEvent(QWheelEvent* pEvent)
{
    bool bReversePanning = false;
    bool bReverseRotating = false;
    bool bReverseZooming = false;
    GetAppOptionFlags(bReversePanning, bReverseRotating, bReverseZooming);
    // One notch of 120 changes the zoom by 0.12, and turning the wheel away from the user zooms
    // out unless the option reverses it.
    float d = -0.001f * float(pEvent->angleDelta().y());
    if (bReverseZooming)
        d = -d;
    if (m_eMode == Image || m_eMode == Mask || m_eMode == MaterialMap)
        m_afView[0] = std::max(1.0f, m_afView[0] + d);
    update();
}

// Paints the preview into a small offscreen buffer and returns it as a pixmap, leaving the
// widget's pixel size and the previously current context as they were.
QPixmap COpenGLPreview::RenderToPixmap()
{
    const int s = int(50.0f * DisplayScale());
    // Asked for while another view draws (a texture upload reports from inside its frame): that
    // view gets its context back.
    CGLContextKeeper keeper;
    makeCurrent();
    if (!m_pOffscreen)
    {
        // Created at the first call and kept, so its size stays that of the first display scale.
        // The code below therefore takes the side from the image and not from s.
        m_pOffscreen = std::make_unique<CDepthFramebuffer>(s, s);
        m_offscreenImage = QImage(s, s, QImage::Format_ARGB32);
    }
    const int nSide = m_offscreenImage.width();
    m_pOffscreen->Bind();
    glPixelStorei(GL_PACK_ROW_LENGTH, nSide);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int nWidth = m_nPixelWidth;
    const int nHeight = m_nPixelHeight;
    // paintGL and its drawers take the target size from these fields, so they are swapped for the
    // offscreen side and put back after the read.
    m_nPixelWidth = nSide;
    m_nPixelHeight = nSide;
    paintGL();
    glFinish();
    // Must run while the offscreen buffer is still bound, as it reads from there. BGRA bytes match
    // the memory layout of ARGB32 on little-endian machines.
    glReadPixels(0, 0, nSide, nSide, GL_BGRA, GL_UNSIGNED_BYTE, m_offscreenImage.bits());
    glFinish();
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    m_nPixelWidth = nWidth;
    m_nPixelHeight = nHeight;
    // OpenGL delivers the bottom row first, QImage expects the top row.
    const QImage image = m_offscreenImage.mirrored(false, true);
    m_pOffscreen->Release();
    doneCurrent();
    // Comes after doneCurrent, which would otherwise release the context just given back.
    keeper.Restore();
    return QPixmap::fromImage(image);
}
