#include "framework/ZelImmediateModeBuffer.h"

#include "framework/ZelGeometryBufferDef.h"
#include "framework/ZelSysApp.h"

#include <QString>

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstring>

class ZelImmediateModeBufferDef
{
public:
    std::vector<float> m_aPositions;
    std::vector<std::uint32_t> m_aColors;
    std::vector<float> m_aNormals;
    std::vector<float> m_aGeneric[8];
    int m_nVertexCount = 0;
};

namespace
{

// One staging block for all uploads: grown when needed, never shrunk.
std::vector<std::uint8_t>& StagingBlock()
{
    static std::vector<std::uint8_t> s_aBlock;
    return s_aBlock;
}

bool UsesBufferObjects()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->CanUseFastRendering();
}

} // namespace

ZelImmediateModeBuffer::ZelImmediateModeBuffer(int nCapacity)
    : m_pImmediateDef(std::make_unique<ZelImmediateModeBufferDef>())
{
    const std::size_t n = std::size_t(std::max(nCapacity, 0));
    m_pImmediateDef->m_aPositions.reserve(4 * n);
    m_pImmediateDef->m_aColors.reserve(n);
    m_pImmediateDef->m_aNormals.reserve(3 * n);
    for (std::vector<float>& aGeneric : m_pImmediateDef->m_aGeneric)
        aGeneric.reserve(4 * n);
}

ZelImmediateModeBuffer::~ZelImmediateModeBuffer() = default;

std::vector<float>& ZelImmediateModeBuffer::Positions() { return m_pImmediateDef->m_aPositions; }
std::vector<std::uint32_t>& ZelImmediateModeBuffer::Colors() { return m_pImmediateDef->m_aColors; }
std::vector<float>& ZelImmediateModeBuffer::Normals() { return m_pImmediateDef->m_aNormals; }

std::vector<float>& ZelImmediateModeBuffer::Generic(int nAttribute)
{
    return m_pImmediateDef->m_aGeneric[std::clamp(nAttribute, 8, 15) - 8];
}

const std::vector<std::uint8_t>& ZelImmediateModeBuffer::GetClientCopy() const { return Def().m_aClientCopy; }

int ZelImmediateModeBuffer::GetVertexCount()
{
    const int nCoordinates = Def().m_nCoordinates;
    if (nCoordinates > 0 && !m_pImmediateDef->m_aPositions.empty())
        m_pImmediateDef->m_nVertexCount = int(m_pImmediateDef->m_aPositions.size() / std::size_t(nCoordinates));
    return m_pImmediateDef->m_nVertexCount;
}

void ZelImmediateModeBuffer::FinishVertices()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (!UsesBufferObjects())
        return;
    const int nCount = GetVertexCount();
    if (nCount <= 0)
        return;
    ZelGeometryBufferDef& d = Def();
    ZelImmediateModeBufferDef& a = *m_pImmediateDef;
    if (d.m_nCoordinates < 1)
        ZelSysApp::PrintMessage(pApp, "%s",
                                "<warning> CZelImmediateModeBuffer::FinishVertices, m_nMaxCoordSize < 1, cannot run "
                                "sanity test\n");

    // The layout: position, colour, normal, generic attributes in order, each only when present.
    std::fill(std::begin(d.m_anOffsets), std::end(d.m_anOffsets), -1);
    int nStride = 0;
    if (d.m_nCoordinates > 0)
    {
        d.m_anOffsets[PartPosition] = 0;
        nStride += 4 * d.m_nCoordinates;
    }
    const bool bColors = !a.m_aColors.empty();
    const bool bNormals = !a.m_aNormals.empty();
    if (bColors)
    {
        d.m_anOffsets[PartColor] = nStride;
        nStride += 4;
    }
    if (bNormals)
    {
        d.m_anOffsets[PartNormal] = nStride;
        nStride += 12;
    }
    for (int k = 0; k < 8; ++k)
    {
        if (d.m_anComponents[k] > 0)
        {
            d.m_anOffsets[PartGeneric + k] = nStride;
            nStride += 4 * d.m_anComponents[k];
        }
    }
    d.m_nStride = nStride;

    std::vector<std::uint8_t>& aBlock = StagingBlock();
    const std::size_t nBytes = std::size_t(nStride) * std::size_t(nCount);
    if (aBlock.size() < nBytes)
        aBlock.resize(nBytes);
    for (int v = 0; v < nCount; ++v)
    {
        std::uint8_t* p = aBlock.data() + std::size_t(v) * std::size_t(nStride);
        // An array shorter than the vertex count leaves zeros rather than reading past its end.
        auto copy = [&p](const void* pSource, std::size_t nSize, bool bPresent) {
            if (bPresent)
                std::memcpy(p, pSource, nSize);
            else
                std::memset(p, 0, nSize);
            p += nSize;
        };
        if (d.m_nCoordinates > 0)
        {
            const std::size_t nAt = std::size_t(v) * std::size_t(d.m_nCoordinates);
            copy(a.m_aPositions.data() + nAt, 4 * std::size_t(d.m_nCoordinates),
                 nAt + std::size_t(d.m_nCoordinates) <= a.m_aPositions.size());
        }
        if (bColors)
            copy(a.m_aColors.data() + v, 4, std::size_t(v) < a.m_aColors.size());
        if (bNormals)
            copy(a.m_aNormals.data() + 3 * std::size_t(v), 12, 3 * std::size_t(v) + 3 <= a.m_aNormals.size());
        for (int k = 0; k < 8; ++k)
        {
            const int c = d.m_anComponents[k];
            if (c <= 0)
                continue;
            const std::size_t nAt = std::size_t(v) * std::size_t(c);
            copy(a.m_aGeneric[k].data() + nAt, 4 * std::size_t(c), nAt + std::size_t(c) <= a.m_aGeneric[k].size());
        }
    }

    // A second upload reuses the buffer object of the first.
    if (d.m_uiVertexBuffer == 0)
        glGenBuffers(1, &d.m_uiVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, d.m_uiVertexBuffer);
    const GLenum eBefore = glGetError();
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(nBytes), aBlock.data(), GL_STATIC_DRAW);
    const GLenum eAfter = glGetError();
    if (eAfter != eBefore && eAfter != GL_NO_ERROR && pApp != nullptr)
    {
        if (eAfter == GL_OUT_OF_MEMORY)
            pApp->ReportRenderingFailure(
                QString::asprintf("OpenGL failed to allocate %.1f MB of video RAM\n", double(nBytes) / 1048576.0));
        else
            pApp->ReportRenderingFailure(QString::fromLatin1(reinterpret_cast<const char*>(gluErrorString(eAfter))));
    }
    d.m_uVertexBytes = nBytes;
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    a.m_aPositions.clear();
    a.m_aColors.clear();
    a.m_aNormals.clear();
    for (std::vector<float>& aGeneric : a.m_aGeneric)
        aGeneric.clear();
    if (!UsesBufferObjects())
        d.m_aClientCopy.assign(aBlock.begin(), aBlock.begin() + std::ptrdiff_t(nBytes));
}

unsigned ZelImmediateModeBuffer::PrimitiveOfKind(int nKind)
{
    switch (nKind)
    {
    case 0:
        return GL_POINTS;
    case 1:
        return GL_LINE_STRIP;
    case 2:
        return GL_LINE_LOOP;
    case 3:
        return GL_LINES;
    case 4:
        return GL_TRIANGLE_STRIP;
    case 5:
        return GL_TRIANGLE_FAN;
    case 7:
        return GL_QUAD_STRIP;
    case 8:
        return GL_QUADS;
    default:
        return GL_TRIANGLES;
    }
}

bool ZelImmediateModeBuffer::Draw(int nKind)
{
    ZelGeometryBufferDef& d = Def();
    const ZelImmediateModeBufferDef& a = *m_pImmediateDef;
    if (d.m_aIndices.empty())
        return true;
    glBegin(PrimitiveOfKind(nKind));
    for (const std::uint32_t b : d.m_aIndices)
    {
        for (int k = 0; k < 8; ++k)
        {
            const int c = d.m_anComponents[k];
            const std::size_t nAt = std::size_t(b) * std::size_t(c);
            if (a.m_aGeneric[k].empty() || c < 1 || c > 4 || nAt + std::size_t(c) > a.m_aGeneric[k].size())
                continue;
            const float* p = a.m_aGeneric[k].data() + nAt;
            const GLuint uiIndex = GLuint(8 + k);
            switch (c)
            {
            case 1:
                glVertexAttrib1fv(uiIndex, p);
                break;
            case 2:
                glVertexAttrib2fv(uiIndex, p);
                break;
            case 3:
                glVertexAttrib3fv(uiIndex, p);
                break;
            default:
                glVertexAttrib4fv(uiIndex, p);
                break;
            }
        }
        if (3 * std::size_t(b) + 3 <= a.m_aNormals.size())
            glVertexAttrib3fv(2, a.m_aNormals.data() + 3 * std::size_t(b));
        if (std::size_t(b) < a.m_aColors.size())
        {
            const std::uint32_t u = a.m_aColors[b];
            glVertexAttrib4f(3, float(u & 0xFF) / 255.0f, float((u >> 8) & 0xFF) / 255.0f,
                             float((u >> 16) & 0xFF) / 255.0f, float((u >> 24) & 0xFF) / 255.0f);
        }
        // Attribute 0 last: it emits the vertex.
        const std::size_t nAt = std::size_t(b) * std::size_t(std::max(d.m_nCoordinates, 0));
        if (d.m_nCoordinates == 3 && nAt + 3 <= a.m_aPositions.size())
            glVertexAttrib3fv(0, a.m_aPositions.data() + nAt);
        else if (d.m_nCoordinates == 4 && nAt + 4 <= a.m_aPositions.size())
            glVertexAttrib4fv(0, a.m_aPositions.data() + nAt);
    }
    glEnd();
    return true;
}
