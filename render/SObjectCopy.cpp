/*
 * Copies a GL buffer or texture into client memory and makes an equal object from that copy later.
 * ReadKey gathers what identifies an object's present state without fetching its contents, Read
 * fetches the contents and stores the caller's key beside them, and Make creates or refills an
 * object from the copy. ReadKey and Read go through ReadLayout for a texture's levels and
 * parameters, and TransferFor picks the same client format for reading and uploading, so the bytes
 * match both ways. Reading puts the earlier binding back, while Make leaves its target bound to 0.
 */
#include "render/SObjectCopy.h"

#include "framework/ZelTextureWrites.h"
#include "render/CTreeBufferGL.h"

#include <GL/glew.h>

#include <cstring>

namespace
{

// Levels 0 to 15 are looked at, enough for a full chain from 32768 texels down to 1.
constexpr int knMostLevels = 16;

// Integer parameters that ReadLayout queries and Make sets again. Their order here is also their
// order in the key.
const GLenum kaeIntegers[] = {GL_TEXTURE_MIN_FILTER,   GL_TEXTURE_MAG_FILTER,   GL_TEXTURE_WRAP_S,
                              GL_TEXTURE_WRAP_T,       GL_TEXTURE_WRAP_R,       GL_TEXTURE_COMPARE_MODE,
                              GL_TEXTURE_COMPARE_FUNC, GL_TEXTURE_BASE_LEVEL,   GL_TEXTURE_MAX_LEVEL,
                              GL_DEPTH_TEXTURE_MODE,   GL_TEXTURE_SWIZZLE_R,    GL_TEXTURE_SWIZZLE_G,
                              GL_TEXTURE_SWIZZLE_B,    GL_TEXTURE_SWIZZLE_A};

// Either extension will do, as both use the same enum value for the parameter.
bool HasAnisotropy()
{
    return GLEW_EXT_texture_filter_anisotropic || GLEW_ARB_texture_filter_anisotropic;
}

// How a level's texels go out and back in unchanged: depth as whole numbers, bytes as bytes,
// anything else as floats.
struct STransfer
{
    GLenum m_eFormat;
    GLenum m_eType;
    // Must agree with the format and type, because Read sizes its memory from it before GL writes
    // there.
    std::size_t m_uTexelBytes;
};

// Every texel size here is a multiple of 4, so rows have no padding at GL's default alignment of
// 4. RGB is moved as RGBA for this too: a row of 3 texels takes 12 bytes, where tight RGB would
// take 9 and be padded.
STransfer TransferFor(GLint nFormat)
{
    switch (nFormat)
    {
    case GL_DEPTH_COMPONENT:
    case GL_DEPTH_COMPONENT16:
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH_COMPONENT32:
        return {GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4};
    case GL_DEPTH_COMPONENT32F:
        return {GL_DEPTH_COMPONENT, GL_FLOAT, 4};
    case GL_DEPTH24_STENCIL8:
        return {GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4};
    case GL_RGBA:
    case GL_RGBA8:
    case GL_RGB:
    case GL_RGB8:
        return {GL_RGBA, GL_UNSIGNED_BYTE, 4};
    default:
        return {GL_RGBA, GL_FLOAT, 16};
    }
}

GLenum BindingOf(GLenum eTarget)
{
    return eTarget == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D;
}

int FacesOf(GLenum eTarget)
{
    return eTarget == GL_TEXTURE_CUBE_MAP ? 6 : 1;
}

// The six cube face enums are consecutive, so face 2 is POSITIVE_X + 2, which is POSITIVE_Y.
GLenum FaceOf(GLenum eTarget, int nFace)
{
    return eTarget == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + nFace) : eTarget;
}

std::uint64_t Bits(float f)
{
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

// The object bound while alive, a buffer to the copy-read target; what was bound comes back after.
class CBoundForReading
{
public:
    CBoundForReading(GLenum eTarget, GLuint uiName)
        : m_eTarget(eTarget == SObjectCopy::kuBuffer ? GLenum(GL_COPY_READ_BUFFER) : eTarget)
    {
        const bool bBuffer = eTarget == SObjectCopy::kuBuffer;
        // Has to be asked before the bind below replaces it. A texture binding belongs to the
        // active texture unit, so that unit must not change while this object lives.
        glGetIntegerv(bBuffer ? GL_COPY_READ_BUFFER_BINDING : BindingOf(eTarget), &m_nBefore);
        if (bBuffer)
            glBindBuffer(m_eTarget, uiName);
        else
            glBindTexture(m_eTarget, uiName);
    }
    // A copy would restore the old binding a second time, perhaps over a newer one.
    CBoundForReading(const CBoundForReading&) = delete;
    CBoundForReading& operator=(const CBoundForReading&) = delete;
    ~CBoundForReading()
    {
        if (m_eTarget == GL_COPY_READ_BUFFER)
            glBindBuffer(m_eTarget, GLuint(m_nBefore));
        else
            glBindTexture(m_eTarget, GLuint(m_nBefore));
    }

private:
    GLenum m_eTarget;
    GLint m_nBefore = 0;
};

// Needs a CBoundForReading of a buffer alive, since it asks the copy-read target.
GLint64 BoundBufferSize()
{
    GLint64 nSize = 0;
    glGetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &nSize);
    return nSize;
}

// The levels and parameters of the texture bound to eTarget, into the copy.
void ReadLayout(GLenum eTarget, SObjectCopy& copy)
{
    for (int f = 0; f < FacesOf(eTarget); ++f)
    {
        const GLenum eFace = FaceOf(eTarget, f);
        for (int l = 0; l < knMostLevels; ++l)
        {
            SObjectCopy::SLevel level;
            level.m_eFace = eFace;
            level.m_nLevel = l;
            glGetTexLevelParameteriv(eFace, l, GL_TEXTURE_WIDTH, &level.m_nWidth);
            // A width of 0 means the level does not exist. The chain ends there for this face, and
            // the next face starts again at level 0.
            if (level.m_nWidth <= 0)
                break;
            glGetTexLevelParameteriv(eFace, l, GL_TEXTURE_HEIGHT, &level.m_nHeight);
            glGetTexLevelParameteriv(eFace, l, GL_TEXTURE_INTERNAL_FORMAT, &level.m_nFormat);
            GLint nCompressed = 0;
            glGetTexLevelParameteriv(eFace, l, GL_TEXTURE_COMPRESSED, &nCompressed);
            level.m_bCompressed = nCompressed != 0;
            copy.m_aLevels.push_back(level);
        }
    }
    for (const GLenum e : kaeIntegers)
    {
        GLint n = 0;
        glGetTexParameteriv(eTarget, e, &n);
        copy.m_aIntegers.emplace_back(e, n);
    }
    for (const GLenum e : {GL_TEXTURE_MIN_LOD, GL_TEXTURE_MAX_LOD, GL_TEXTURE_LOD_BIAS})
    {
        GLfloat f = 0.0f;
        glGetTexParameterfv(eTarget, e, &f);
        copy.m_aFloats.emplace_back(e, f);
    }
    // Without the extension the query would raise a GL error, so the parameter is then left out of
    // both the key and the copy.
    if (HasAnisotropy())
    {
        GLfloat f = 1.0f;
        glGetTexParameterfv(eTarget, GL_TEXTURE_MAX_ANISOTROPY_EXT, &f);
        copy.m_aFloats.emplace_back(GLenum(GL_TEXTURE_MAX_ANISOTROPY_EXT), f);
    }
    glGetTexParameterfv(eTarget, GL_TEXTURE_BORDER_COLOR, copy.m_afBorder);
}

} // namespace

// The name and write number come first, then the size for a buffer, or the layout and parameters
// for a texture. A changed filter therefore changes the key even when the layout stays equal.
std::vector<std::uint64_t> SObjectCopy::ReadKey(std::uint32_t eTarget, std::uint32_t uiName)
{
    const CBoundForReading bound(eTarget, uiName);
    SObjectCopy layout;
    layout.m_eTarget = eTarget;
    std::vector<std::uint64_t> auKey{uiName};
    if (eTarget == kuBuffer)
    {
        auKey.push_back(CTreeBufferGL::GetBufferWrite(uiName));
        auKey.push_back(std::uint64_t(BoundBufferSize()));
        return auKey;
    }
    ReadLayout(eTarget, layout);
    auKey.push_back(ZelGetTextureWrite(uiName));
    const std::vector<std::uint64_t> auLevels = layout.GetLayout();
    auKey.insert(auKey.end(), auLevels.begin(), auLevels.end());
    // Going through 32 bits keeps a negative value from being sign-extended: -1 becomes
    // 0xFFFFFFFF.
    for (const auto& [e, n] : layout.m_aIntegers)
        auKey.push_back(std::uint64_t(std::uint32_t(n)));
    for (const auto& [e, f] : layout.m_aFloats)
        auKey.push_back(Bits(f));
    for (const float f : layout.m_afBorder)
        auKey.push_back(Bits(f));
    return auKey;
}

// The key is stored as given and not checked against the object, so it should come from ReadKey
// with no write in between.
std::shared_ptr<const SObjectCopy> SObjectCopy::Read(std::uint32_t eTarget, std::uint32_t uiName,
                                                     std::vector<std::uint64_t> auKey)
{
    const CBoundForReading bound(eTarget, uiName);
    auto pCopy = std::make_shared<SObjectCopy>();
    pCopy->m_eTarget = eTarget;
    pCopy->m_auKey = std::move(auKey);
    if (eTarget == kuBuffer)
    {
        const GLint64 nSize = BoundBufferSize();
        pCopy->m_aBytes.resize(std::size_t(nSize));
        if (nSize > 0)
            glGetBufferSubData(GL_COPY_READ_BUFFER, 0, GLsizeiptr(nSize), pCopy->m_aBytes.data());
        return pCopy;
    }
    ReadLayout(eTarget, *pCopy);
    for (SLevel& level : pCopy->m_aLevels)
    {
        // Levels lie one after another in m_aBytes. An RGBA8 texture of 4x4 with three levels has
        // sizes 64, 16 and 4 at offsets 0, 64 and 80. An offset is kept rather than a pointer
        // because each resize may move the memory.
        level.m_uOffset = pCopy->m_aBytes.size();
        if (level.m_bCompressed)
        {
            GLint nSize = 0;
            glGetTexLevelParameteriv(level.m_eFace, level.m_nLevel, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &nSize);
            level.m_uSize = std::size_t(nSize);
            pCopy->m_aBytes.resize(level.m_uOffset + level.m_uSize);
            glGetCompressedTexImage(level.m_eFace, level.m_nLevel, pCopy->m_aBytes.data() + level.m_uOffset);
            continue;
        }
        const STransfer transfer = TransferFor(level.m_nFormat);
        level.m_uSize = std::size_t(level.m_nWidth) * std::size_t(level.m_nHeight) * transfer.m_uTexelBytes;
        pCopy->m_aBytes.resize(level.m_uOffset + level.m_uSize);
        glGetTexImage(level.m_eFace, level.m_nLevel, transfer.m_eFormat, transfer.m_eType,
                      pCopy->m_aBytes.data() + level.m_uOffset);
    }
    return pCopy;
}

// Describes storage only: contents, parameters, offsets and texture names stay out. Two copies
// with equal results can share storage, which is what Make's bSameLayout relies on.
std::vector<std::uint64_t> SObjectCopy::GetLayout() const
{
    std::vector<std::uint64_t> auLayout{m_eTarget};
    if (m_eTarget == kuBuffer)
        auLayout.push_back(m_aBytes.size());
    for (const SLevel& level : m_aLevels)
        for (const std::uint64_t u : {std::uint64_t(level.m_eFace), std::uint64_t(level.m_nLevel),
                                      std::uint64_t(level.m_nWidth), std::uint64_t(level.m_nHeight),
                                      std::uint64_t(level.m_nFormat), std::uint64_t(level.m_bCompressed)})
            auLayout.push_back(u);
    return auLayout;
}

// uiOwn is the object to reuse, or 0 for a new one. Pass bSameLayout as true only if its storage
// really matches this layout, since the sub-image calls cannot resize it. Callers must keep the
// returned name, as a texture of another layout is deleted and replaced, while a buffer keeps its
// name.
std::uint32_t SObjectCopy::Make(std::uint32_t uiOwn, bool bSameLayout) const
{
    GLuint ui = uiOwn;
    // In place, the driver keeps its storage instead of freeing it and taking new.
    const bool bInPlace = ui != 0 && bSameLayout;
    if (m_eTarget == kuBuffer)
    {
        if (ui == 0)
            glGenBuffers(1, &ui);
        glBindBuffer(GL_COPY_WRITE_BUFFER, ui);
        // An empty buffer refilled in place needs no call at all; outside that case glBufferData
        // sets the size, even to 0.
        if (bInPlace && !m_aBytes.empty())
            glBufferSubData(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(m_aBytes.size()), m_aBytes.data());
        else if (!bInPlace)
            glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(m_aBytes.size()),
                         m_aBytes.empty() ? nullptr : m_aBytes.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        return ui;
    }
    if (!bInPlace)
    {
        if (ui != 0)
            glDeleteTextures(1, &ui);
        glGenTextures(1, &ui);
    }
    glBindTexture(m_eTarget, ui);
    for (const SLevel& level : m_aLevels)
    {
        const std::uint8_t* pTexels = m_aBytes.data() + level.m_uOffset;
        const STransfer transfer = TransferFor(level.m_nFormat);
        if (level.m_bCompressed && bInPlace)
            glCompressedTexSubImage2D(level.m_eFace, level.m_nLevel, 0, 0, level.m_nWidth, level.m_nHeight,
                                      GLenum(level.m_nFormat), GLsizei(level.m_uSize), pTexels);
        else if (level.m_bCompressed)
            glCompressedTexImage2D(level.m_eFace, level.m_nLevel, GLenum(level.m_nFormat), level.m_nWidth,
                                   level.m_nHeight, 0, GLsizei(level.m_uSize), pTexels);
        else if (bInPlace)
            glTexSubImage2D(level.m_eFace, level.m_nLevel, 0, 0, level.m_nWidth, level.m_nHeight, transfer.m_eFormat,
                            transfer.m_eType, pTexels);
        else
            glTexImage2D(level.m_eFace, level.m_nLevel, level.m_nFormat, level.m_nWidth, level.m_nHeight, 0,
                         transfer.m_eFormat, transfer.m_eType, pTexels);
    }
    // Set in both cases, because an equal layout says nothing about the parameters.
    for (const auto& [e, n] : m_aIntegers)
        glTexParameteri(m_eTarget, e, n);
    for (const auto& [e, f] : m_aFloats)
        glTexParameterf(m_eTarget, e, f);
    glTexParameterfv(m_eTarget, GL_TEXTURE_BORDER_COLOR, m_afBorder);
    glBindTexture(m_eTarget, 0);
    return ui;
}
