/*
 * Holds an OpenGL vertex store's layout settings, index list and buffer names in one
 * ZelGeometryBufferDef, whose recorded layout the getters report, and deletes the buffer objects
 * on destruction.
 */
#include "framework/ZelGeometryBuffer.h"

#include "framework/ZelGeometryBufferDef.h"
#include "framework/ZelSysApp.h"

#include <GL/glew.h>

ZelGeometryBuffer::ZelGeometryBuffer() : m_pDef(std::make_unique<ZelGeometryBufferDef>())
{
    m_pDef->m_pOwner = this;
}

ZelGeometryBuffer::~ZelGeometryBuffer()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // GLEW's function pointers stay null until it is initialised, so a store destroyed without
    // OpenGL makes no GL call.
    if (pApp != nullptr && pApp->CanUseFastRendering() && glIsBuffer != nullptr && glDeleteBuffers != nullptr)
    {
        for (const GLuint uiName : {m_pDef->m_uiVertexBuffer, m_pDef->m_uiIndexBuffer})
        {
            if (uiName != 0 && glIsBuffer(uiName))
                glDeleteBuffers(1, &uiName);
        }
    }
}

bool ZelGeometryBuffer::Draw(int /*nKind*/)
{
    return false;
}

void ZelGeometryBuffer::SetCoordinatesPerVertex(int nCoordinates) { m_pDef->m_nCoordinates = nCoordinates; }
int ZelGeometryBuffer::GetCoordinatesPerVertex() const { return m_pDef->m_nCoordinates; }

void ZelGeometryBuffer::SetAttributeComponents(int nAttribute, int nComponents)
{
    // Attribute 8 goes to slot 0 and 15 to slot 7; other numbers are ignored here and read back as
    // 0 components.
    if (nAttribute >= 8 && nAttribute <= 15)
        m_pDef->m_anComponents[nAttribute - 8] = nComponents;
}

int ZelGeometryBuffer::GetAttributeComponents(int nAttribute) const
{
    return nAttribute >= 8 && nAttribute <= 15 ? m_pDef->m_anComponents[nAttribute - 8] : 0;
}

std::vector<std::uint32_t>& ZelGeometryBuffer::Indices() { return m_pDef->m_aIndices; }
int ZelGeometryBuffer::GetStride() const { return m_pDef->m_nStride; }

int ZelGeometryBuffer::GetOffset(int nPart) const
{
    // Eleven parts: position, colour, normal and eight generic attributes.
    return nPart >= 0 && nPart < 11 ? m_pDef->m_anOffsets[nPart] : -1;
}

std::uint32_t ZelGeometryBuffer::GetVertexBufferName() const { return m_pDef->m_uiVertexBuffer; }
