/*
 * Turns a model file into an OpenGL display list and draws it, with a wire cube as the fallback.
 * Load picks the reader by format and remembers the outcome in two flags, Draw reads that outcome,
 * and Release clears it so that Load can start over. Load must come first: before it, Draw has
 * neither a list nor a missing mark and draws nothing.
 */
#include "scene/SSceneModel.h"

#include "assets/CDisplayModel.h"
#include "assets/ObjMeshReader.h"
#include "assets/SMeshLod.h"
#include "framework/SBox.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTextScanner.h"

#include <QFileInfo>
#include <QString>

#include <GL/glew.h>

namespace
{

unsigned CompileUnitDiagonalObj(const std::string& strPath)
{
    CAssets::SMeshLod lod;
    ZelTextScanner scanner;
    scanner.SetNumbersAsReal(true);
    scanner.SetSpaceSeparates(true);
    scanner.SetQuotedStrings(true);
    if (!scanner.Open(strPath.c_str()))
        return 0;
    ReadObjMesh(scanner, lod);
    scanner.Close();
    SBox box;
    box.Reset();
    for (const SMeshLodVertex& v : lod.Vertices)
        box.AddPoint(v.Position);
    // The diagonal sets one scale for all axes, so proportions hold: a 3 by 4 by 0 box has
    // diagonal 5, and positions are multiplied by 0.2. An empty or single-point mesh keeps scale
    // 1, which avoids a division by zero.
    const float fDiagonal = box.IsValid() ? (box.m_vecMax - box.m_vecMin).Length() : 0.0f;
    const float t = fDiagonal > 0.0f ? 1.0f / fDiagonal : 1.0f;
    const GLuint uiList = glGenLists(1);
    if (uiList == 0)
        return 0;
    glNewList(uiList, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (const std::int32_t nIndex : lod.Indices)
    {
        if (nIndex < 0 || std::size_t(nIndex) >= lod.Vertices.size())
            continue;
        const SMeshLodVertex& v = lod.Vertices[std::size_t(nIndex)];
        glNormal3f(v.Normal.x, v.Normal.y, v.Normal.z);
        glTexCoord2f(v.TexCoord[0], v.TexCoord[1]);
        glVertex3f(v.Position.x * t, v.Position.y * t, v.Position.z * t);
    }
    glEnd();
    glEndList();
    return uiList;
}

} // namespace

bool SSceneModel::Load(const std::string& strPath, EFormat eFormat)
{
    // Later calls return the first outcome, so a missing file costs one disk check and one message
    // until Release.
    if (m_bTried)
        return m_uiList != 0;
    m_bTried = true;
    if (!QFileInfo::exists(QString::fromStdString(strPath)))
    {
        m_bMissing = true;
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Failed to load model '%s'.\n", strPath.c_str());
        return false;
    }
    m_uiList = eFormat == TextMesh ? CDisplayModel::Load(strPath) : CompileUnitDiagonalObj(strPath);
    m_bMissing = m_uiList == 0;
    return m_uiList != 0;
}

void SSceneModel::Draw(float fStandIn) const
{
    if (m_uiList != 0)
    {
        glCallList(m_uiList);
        return;
    }
    if (!m_bMissing)
        return;
    // The twelve edges of a cube: enough to find and pick the object without its picture.
    const float h = fStandIn;
    glBegin(GL_LINES);
    for (int nAxis = 0; nAxis < 3; ++nAxis)
    {
        // The two low bits of k choose the signs of the other two coordinates, giving the four
        // edges parallel to nAxis. With nAxis 0 and k 1 the edge runs from (-h, h, -h) to (h, h,
        // -h).
        for (int k = 0; k < 4; ++k)
        {
            float a[3], b[3];
            const float s = (k & 1) ? h : -h;
            const float t = (k & 2) ? h : -h;
            a[nAxis] = -h;
            b[nAxis] = h;
            a[(nAxis + 1) % 3] = b[(nAxis + 1) % 3] = s;
            a[(nAxis + 2) % 3] = b[(nAxis + 2) % 3] = t;
            glVertex3fv(a);
            glVertex3fv(b);
        }
    }
    glEnd();
}

void SSceneModel::Release()
{
    if (m_uiList != 0)
        glDeleteLists(m_uiList, 1);
    m_uiList = 0;
    m_bTried = false;
    m_bMissing = false;
}
