/*
 * Binds a blend mask, picked by its index in a list of files, to a texture unit counted from
 * GL_TEXTURE9, and loads each mask the first time it is bound. An index outside the list, or a
 * mask that fails to load or bind, gets a 1x1 white texture instead. Names and paths are parallel
 * lists filled together, so one index serves both.
 */
#include "model/CTreeModel.h"

#include "framework/ZelTextureWrites.h"
#include "nodes/BlendMaskNames.h"

#include <GL/glew.h>

const QStringList& CTreeModel::GetBlendMaskNames()
{
    if (!m_bBlendMasksListed)
    {
        // Listed once: a mask's number must not change while properties hold it.
        for (const SBlendMaskFile& file : ListBlendMaskFiles())
        {
            m_astrBlendMaskNames.push_back(file.m_strName);
            m_astrBlendMaskPaths.push_back(file.m_strPath);
        }
        m_bBlendMasksListed = true;
    }
    return m_astrBlendMaskNames;
}

bool CTreeModel::BindBuiltinTexture(int nTexture, int nUnit)
{
    if (nUnit < 0 || !ZelTexture::CanUseOpenGL())
        return false;
    // This call also fills the path list that the load below indexes.
    const qsizetype nMasks = GetBlendMaskNames().size();
    glActiveTexture(GLenum(GL_TEXTURE9 + nUnit));
    bool bBound = false;
    if (nTexture >= 0 && nTexture < nMasks)
    {
        // Slots already loaded survive the resize; after a release it recreates empty ones, which
        // load again on demand.
        m_apBuiltinTextures.resize(std::size_t(nMasks));
        std::unique_ptr<ZelTexture>& pTexture = m_apBuiltinTextures[std::size_t(nTexture)];
        if (pTexture == nullptr)
        {
            pTexture = std::make_unique<ZelTexture>();
            pTexture->Load(m_astrBlendMaskPaths[nTexture].toStdString(), true);
        }
        bBound = pTexture->IsLoaded() && pTexture->Bind();
    }
    if (!bBound)
    {
        // A name the current context does not know as a texture is replaced by a new one.
        if (m_uiBuiltinWhite == 0 || !glIsTexture(m_uiBuiltinWhite))
        {
            GLuint uiName = 0;
            glGenTextures(1, &uiName);
            glBindTexture(GL_TEXTURE_2D, uiName);
            const unsigned char aucWhite[4] = {255, 255, 255, 255};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, aucWhite);
            ZelNoteTextureWrite(uiName);
            // The default minifying filter needs mipmaps, and only level 0 exists here.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            m_uiBuiltinWhite = uiName;
        }
        glBindTexture(GL_TEXTURE_2D, m_uiBuiltinWhite);
    }
    // A mask repeats around the circumference (U) but its far edge must not wrap onto the seam.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

void CTreeModel::ReleaseBuiltinTextures()
{
    m_apBuiltinTextures.clear();
    if (m_uiBuiltinWhite != 0 && ZelTexture::CanUseOpenGL())
    {
        const GLuint uiName = m_uiBuiltinWhite;
        glDeleteTextures(1, &uiName);
    }
    m_uiBuiltinWhite = 0;
}
