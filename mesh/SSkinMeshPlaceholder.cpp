#include "mesh/SSkinMesh.h"

#include "framework/SMatrix3x3.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"

#include <algorithm>
#include <array>

void SSkinMesh::SetFromArrays(const std::vector<SMeshVertex>& aVertices, const std::vector<std::uint32_t>& aIndices,
                              const std::vector<SMeshVertexExtra>* pExtras, const std::vector<float>* pHostPositions)
{
    ResetCounts();
    ResizeVertices(std::uint32_t(aVertices.size()));
    for (std::size_t i = 0; i < aVertices.size(); ++i)
    {
        SMeshVertexExtra& extra = m_pVertexExtras[i];
        if (pExtras != nullptr && i < pExtras->size())
            extra = (*pExtras)[i];
        else
            extra.Init();
        if (pHostPositions != nullptr && i < pHostPositions->size())
            extra.m_afValues16[0] = (*pHostPositions)[i];
        m_pVertices[i] = aVertices[i];
        m_pVertices[i].m_fPositionW = 1.0f;
    }
    ResizeIndices(std::uint32_t(aIndices.size()));
    std::copy(aIndices.begin(), aIndices.end(), m_pIndices);
}

void SSkinMesh::BuildPlaceholderBox(float fSide, const SVector3& vecPosition, const SMatrix3x3& matOrientation,
                                    SBox& box)
{
    ResetCounts();
    ResizeVertices(24);
    ResizeIndices(36);
    ClearQuadIndices(false);
    box.Reset();

    struct SFace
    {
        SVector3 m_vecNormal;
        SVector3 m_vecBinormal;
        SVector3 m_vecTangent;
    };
    // Top, bottom, +X, -X, +Y, -Y; each face's corners run against its tangent and binormal from
    // the (+, +) corner, so the texture corners (1, 1), (0, 1), (0, 0), (1, 0) follow them.
    const std::array<SFace, 6> aFaces = {{{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
                                          {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}},
                                          {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
                                          {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                          {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
                                          {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}};
    const std::array<std::array<float, 2>, 4> aafTexCoords = {{{1, 1}, {0, 1}, {0, 0}, {1, 0}}};
    const float fHalf = fSide * 0.5f;
    const SVector3 vecCentre(0.0f, 0.0f, fHalf);
    for (int f = 0; f < 6; ++f)
    {
        const SFace& face = aFaces[std::size_t(f)];
        for (int c = 0; c < 4; ++c)
        {
            const float fU = aafTexCoords[std::size_t(c)][0] * 2.0f - 1.0f;
            const float fV = aafTexCoords[std::size_t(c)][1] * 2.0f - 1.0f;
            // Corners run around a right-handed pair so every face winds outward; the bottom's
            // first corner is (s/2, s/2, 0) like the top's (s/2, s/2, s).
            const SVector3 vecAcross = f == 1 ? SVector3(0, 1, 0) : face.m_vecTangent;
            const SVector3 vecUp = face.m_vecNormal.Cross(vecAcross);
            const SVector3 vecLocal =
                vecCentre + face.m_vecNormal * fHalf + vecAcross * (fU * fHalf) + vecUp * (fV * fHalf);

            const std::size_t i = std::size_t(f * 4 + c);
            SMeshVertex& vertex = m_pVertices[i];
            vertex.Init();
            m_pVertexExtras[i].Init();
            vertex.m_vecPosition = matOrientation.Transform(vecLocal) + vecPosition;
            vertex.m_vecNormal = matOrientation.Transform(face.m_vecNormal);
            vertex.m_vecBinormal = matOrientation.Transform(face.m_vecBinormal);
            vertex.m_vecTangent = matOrientation.Transform(face.m_vecTangent);
            vertex.m_afTexCoords[0] = aafTexCoords[std::size_t(c)][0];
            vertex.m_afTexCoords[1] = aafTexCoords[std::size_t(c)][1];
            vertex.m_afLodData[0] = vertex.m_vecPosition.x;
            vertex.m_afLodData[1] = vertex.m_vecPosition.y;
            vertex.m_afLodData[2] = vertex.m_vecPosition.z;
            box.AddPoint(vertex.m_vecPosition);
        }
        const std::uint32_t n = std::uint32_t(f * 4);
        const std::array<std::uint32_t, 6> auFace = {n, n + 1, n + 2, n, n + 2, n + 3};
        std::copy(auFace.begin(), auFace.end(), m_pIndices + std::size_t(f) * 6);
    }
}
