/*
 * Reads a text mesh into a temporary model and records its triangles in an OpenGL display list.
 * The list keeps its own copy of the vertex data, so the model can go when Load returns.
 */
#include "assets/CDisplayModel.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "assets/TextMeshReader.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTextScanner.h"

#include <GL/glew.h>

#include <cstdint>

unsigned CDisplayModel::Load(const std::string& strPath)
{
    SMeshInfo model;
    ZelTextScanner scanner;
    scanner.SetNumbersAsReal(true);
    scanner.SetSpaceSeparates(true);
    scanner.SetQuotedStrings(true);
    // An empty path skips Open and is reported like a file that does not open.
    const bool bOpened = !strPath.empty() && scanner.Open(strPath.c_str());
    if (bOpened)
    {
        ReadTextMesh(scanner, model.m_vLods[0]);
        scanner.Close();
    }

    // The owner gets a list even for a model that failed, so that drawing it stays harmless.
    const GLuint uiList = glGenLists(1);
    if (!bOpened)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Failed to load model '%s'.\n", strPath.c_str());
        return uiList;
    }
    // 0 is not a valid list name, so nothing can be compiled.
    if (uiList == 0)
        return 0;

    const CAssets::SMeshLod& lod = model.m_vLods[0];
    glNewList(uiList, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (const std::int32_t nIndex : lod.Indices)
    {
        const SMeshLodVertex& v = lod.Vertices[nIndex];
        // Normal and texture coordinate come first: glVertex3f emits the vertex with whatever is
        // current.
        glNormal3f(v.Normal.x, v.Normal.y, v.Normal.z);
        glTexCoord2f(v.TexCoord[0], v.TexCoord[1]);
        glVertex3f(v.Position.x, v.Position.y, v.Position.z);
    }
    glEnd();
    glEndList();
    return uiList;
}
