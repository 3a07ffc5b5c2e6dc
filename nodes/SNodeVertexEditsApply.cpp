#include "nodes/SNodeVertexEdits.h"

#include "framework/SMeshVertex.h"
#include "framework/ZelTransform.h"
#include "nodes/CNode.h"
#include "nodes/MatrixProduct.h"
#include "mesh/SSkinMesh.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

const SVector3 kvecBaseColor(0.2f, 0.1f, 0.0f);
const SVector3 kvecTargetColor(0.447f, 0.733f, 1.0f);
const SVector3 kvecSelectedColor(1.0f, 1.0f, 0.0f);
const SVector3 kvecNoColor(0.0f, 0.0f, 0.0f);
const SVector3 kvecPointColor(1.0f, 1.0f, 1.0f);

const char* const kszSelectSingle = "Select a single vertex to see its values.";

// Selections of fewer records are refreshed on one thread.
constexpr std::int64_t knParallelRecords = 4096;

// Generation message "Vertex edits lost".
constexpr int knVertexEditsLost = 104;

// The number of vertices before user-added vertices were appended. The skin mesh keeps no such
// count yet, so every vertex counts as a base vertex until it does.
std::uint32_t BaseVertexCount(const SSkinMesh& mesh)
{
    return mesh.m_uiNumVertices;
}

// Rows tangent, binormal, normal, orthonormalised in that order.
SMatrix3x3 VertexFrame(const SMeshVertex& vertex)
{
    SMatrix3x3 matFrame;
    matFrame.SetRow(0, vertex.m_vecTangent);
    matFrame.SetRow(1, vertex.m_vecBinormal);
    matFrame.SetRow(2, vertex.m_vecNormal);
    matFrame.Orthonormalize();
    return matFrame;
}

// The pending rotation at selection strength s; the identity when nothing turns.
SMatrix3x3 PendingRotation(const SAxisAngle& sRotation, float s)
{
    SMatrix3x3 matRotation;
    const float fAngle = sRotation.m_fAngle * s;
    if (fAngle != 0.0f)
        matRotation.RotateAxis(SAxisAngle(sRotation.m_vecAxis, fAngle));
    return matRotation;
}

float FalloffWeight(std::int32_t eFalloff, float u)
{
    switch (eFalloff)
    {
    case SNodeVertexEdits::FALLOFF_S_CURVE:
        return 1.0f / (1.0f + std::exp(6.0f - 12.0f * u));
    case SNodeVertexEdits::FALLOFF_SHARP:
        return u * u;
    case SNodeVertexEdits::FALLOFF_ROUND:
        return std::sin(u * std::numbers::pi_v<float> / 2.0f);
    case SNodeVertexEdits::FALLOFF_CONSTANT:
        return 1.0f;
    default:
        return u;
    }
}

SVector3 SoftColor(float fStrength)
{
    return kvecBaseColor + (kvecTargetColor - kvecBaseColor) * fStrength;
}

// Ten triangles spread through the list stand for the whole mesh.
float MeasureTriangleScale(const SSkinMesh& mesh)
{
    const std::uint32_t nTriangles = mesh.m_uiNumIndices / 3;
    if (nTriangles == 0)
        return 1.0f;
    constexpr int knSamples = 10;
    float fSum = 0.0f;
    for (int k = 0; k < knSamples; ++k)
    {
        const std::uint32_t nTriangle = std::uint32_t(k * 127) % nTriangles;
        const std::uint32_t* pCorners = mesh.m_pIndices + 3 * nTriangle;
        const SVector3& a = mesh.m_pVertices[pCorners[0]].m_vecPosition;
        const SVector3& b = mesh.m_pVertices[pCorners[1]].m_vecPosition;
        const SVector3& c = mesh.m_pVertices[pCorners[2]].m_vecPosition;
        fSum += 0.5f * (a - b).Cross(c - b).Length();
    }
    return std::sqrt(fSum / float(knSamples));
}

} // namespace

// ---- Handing a mesh to the record ----

void SNodeVertexEdits::Empty()
{
    m_bModified = false;
    m_pNode = nullptr;
    m_pMesh = nullptr;
    m_pSourceLods = nullptr;
    m_nSourceLod = -1;
    m_aSelection.clear();
    m_aSelectionColors.clear();
    m_aPointColors.clear();
    VertexMoves.clear();
    VertexRotates.clear();
    RigRecs.clear();
    CustomVerts.clear();
    Deleted.clear();
    m_aFrameCache.clear();
    m_vPendingTranslation = SVector3();
    SMatrix3x3().GetAxisAngle(m_vPendingRotation);
    m_nSelectedCount = 0;
    m_uiLastCount = 0;
    // Until the helper is placed on a selection again, its moves mean nothing to this record.
    m_bIgnoreHelper = true;
    m_bPivotPlaced = false;
    m_fTriangleScale = 1.0f;
    m_vSelectionCenter = SVector3();
    m_strSelectionTitle.clear();
    m_strSelectionDetails.clear();
}

bool ApplyNodeEdits(SNodeVertexEdits& edits, CNode& node, SSkinMesh* pMesh, int nSkin, int nLod,
                    const SNodeVertexEdits::SourceLodList* pSourceLods, int nSourceLod)
{
    edits.m_nSkin = nSkin;
    edits.m_nLod = nLod;
    if (pMesh == nullptr || pMesh->m_uiNumIndices == 0 || pMesh->m_uiNumVertices == 0)
    {
        edits.Empty();
        return false;
    }
    edits.m_pNode = &node;
    edits.m_pMesh = pMesh;
    edits.m_pSourceLods = pSourceLods;
    edits.m_nSourceLod = nSourceLod;

    const std::uint32_t n = pMesh->m_uiNumVertices;
    std::vector<SVertexSelection>& aSelection = edits.m_aSelection;
    if (n == aSelection.size())
    {
        for (std::uint32_t i = 0; i < n; ++i)
            aSelection[i].Position = pMesh->m_pVertices[i].m_vecPosition;
        edits.CacheFrames();
        if (edits.RigRecs.size() != aSelection.size())
            edits.ResetRigRecords();
        return false;
    }

    const std::uint32_t nBase = BaseVertexCount(*pMesh);
    const size_t m = edits.VertexMoves.size();
    bool bReset = false;
    if (edits.m_uiLastCount != 0 && edits.m_uiLastCount == nBase && m <= n)
    {
        // Vertices were added after the old ones: the old keep their edits, the new are selected.
        const std::vector<SVector3> aOldMoves = edits.VertexMoves;
        const std::vector<SMatrix3x3> aOldRotates = edits.VertexRotates;
        const std::vector<SVertexRigRecord> aOldRigs = edits.RigRecs;
        const std::vector<std::uint8_t> aOldDeleted = edits.Deleted;
        aSelection.resize(n);
        edits.m_aSelectionColors.resize(n);
        edits.m_aPointColors.resize(n);
        edits.VertexMoves.resize(n);
        edits.VertexRotates.resize(n);
        edits.RigRecs.resize(n);
        edits.Deleted.resize(n);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const bool bOld = i < m;
            aSelection[i].State = bOld ? 0 : 1;
            aSelection[i].Strength = bOld ? 0.0f : 1.0f;
            edits.m_aSelectionColors[i] = kvecNoColor;
            edits.m_aPointColors[i] = kvecPointColor;
            edits.Deleted[i] = bOld && i < aOldDeleted.size() ? aOldDeleted[i] : 0;
            edits.VertexMoves[i] = bOld ? aOldMoves[i] : SVector3();
            edits.VertexRotates[i] = bOld && i < aOldRotates.size() ? aOldRotates[i] : SMatrix3x3();
            edits.RigRecs[i] = bOld && i < aOldRigs.size() ? aOldRigs[i] : SVertexRigRecord();
        }
    }
    else
    {
        bReset = true;
        edits.m_bModified = false;
        aSelection.resize(n);
        edits.m_aSelectionColors.resize(n);
        edits.m_aPointColors.resize(n);
        edits.Deleted.resize(n);
        edits.RigRecs.resize(n);
        // Moves and rotations that already fit the mesh are kept.
        if (m != n)
        {
            edits.VertexMoves.assign(n, SVector3());
            edits.VertexRotates.assign(n, SMatrix3x3());
        }
        for (std::uint32_t i = 0; i < n; ++i)
        {
            aSelection[i].State = 0;
            aSelection[i].Strength = 0.0f;
            edits.m_aSelectionColors[i] = kvecNoColor;
            edits.m_aPointColors[i] = kvecPointColor;
            edits.Deleted[i] = 0;
            edits.RigRecs[i].Strength = 0.0f;
            edits.RigRecs[i].Action = SVertexRigRecord::ACTION_AUTOMATIC;
        }
    }

    edits.m_fTriangleScale = MeasureTriangleScale(*pMesh);
    edits.m_uiLastCount = nBase;
    for (std::uint32_t i = 0; i < n; ++i)
        aSelection[i].Position = pMesh->m_pVertices[i].m_vecPosition;
    edits.CacheFrames();
    return bReset;
}

SNodeVertexEdits* PrepareNodeEdits(CNode& node, SSkinMesh* pMesh, int nSkin, int nLod, bool bCreate,
                                   const SNodeVertexEdits::SourceLodList* pSourceLods, int nSourceLod)
{
    SNodeVertexEdits* pEdits = node.GetVertexEdits(nSkin, nLod, bCreate);
    if (pEdits == nullptr)
        return nullptr;
    if (ApplyNodeEdits(*pEdits, node, pMesh, nSkin, nLod, pSourceLods, nSourceLod))
        node.ReportMessage(knVertexEditsLost);
    return pEdits;
}

void SNodeVertexEdits::CacheFrames()
{
    if (m_pNode != nullptr)
        m_pMesh = m_pNode->GetGeometryPartBuffer(m_nSkin, m_nLod);
    if (m_pMesh == nullptr)
    {
        m_aFrameCache.clear();
        return;
    }
    SMatrix3x3 matNodeFrame;
    m_bNodeFrame = m_pNode != nullptr && m_pNode->GetEditFrame(matNodeFrame);
    m_aFrameCache.resize(m_pMesh->m_uiNumVertices);
    for (std::uint32_t i = 0; i < m_pMesh->m_uiNumVertices; ++i)
        m_aFrameCache[i] = m_bNodeFrame ? matNodeFrame : VertexFrame(m_pMesh->m_pVertices[i]);
}

SMatrix3x3 SNodeVertexEdits::GetFrame(std::uint32_t nVertex) const
{
    if (nVertex < m_aFrameCache.size())
        return m_aFrameCache[nVertex];
    // Without a frame of its own a vertex is edited in the node's orientation.
    SMatrix3x3 matFrame;
    if (m_pNode != nullptr)
        m_pNode->GetEditFrame(matFrame);
    return matFrame;
}

// ---- Deforming the mesh ----

void SNodeVertexEdits::BeginApply()
{
    if (m_pMesh == nullptr)
        return;
    for (std::uint32_t i = 0; i < m_pMesh->m_uiNumVertices; ++i)
    {
        const SVector3 vecMove = i < VertexMoves.size() ? VertexMoves[i] : SVector3();
        const float s = i < m_aSelection.size() ? m_aSelection[i].Strength : 0.0f;
        m_pMesh->m_pVertices[i].m_vecPosition += GetFrame(i).Transform(vecMove) + m_vPendingTranslation * s;
    }
}

void SNodeVertexEdits::EndApply()
{
    if (m_pMesh == nullptr)
        return;
    for (std::uint32_t i = 0; i < m_pMesh->m_uiNumVertices; ++i)
    {
        const SMatrix3x3 matFrame = GetFrame(i);
        const SMatrix3x3 matRotate = i < VertexRotates.size() ? VertexRotates[i] : SMatrix3x3();
        const float s = i < m_aSelection.size() ? m_aSelection[i].Strength : 0.0f;
        const SMatrix3x3 matPending = PendingRotation(m_vPendingRotation, s);
        SMeshVertex& vertex = m_pMesh->m_pVertices[i];
        // The third row of R·F, turned by the pending rotation. In a frame shared by all vertices
        // the vertex's own normal is expressed in it first, or every normal would become its axis.
        const SVector3 vecLocal =
            m_bNodeFrame ? SVector3(vertex.m_vecNormal.Dot(matFrame.GetRow(0)), vertex.m_vecNormal.Dot(matFrame.GetRow(1)),
                                    vertex.m_vecNormal.Dot(matFrame.GetRow(2)))
                         : SVector3(0.0f, 0.0f, 1.0f);
        const SVector3 vecNormal = matPending.Transform(matFrame.Transform(matRotate.Transform(vecLocal)));
        vertex.m_vecNormal = vecNormal;
        vertex.m_vecBinormal = vecNormal.Cross(vertex.m_vecTangent);
        vertex.m_vecTangent = vertex.m_vecBinormal.Cross(vecNormal);
    }
}

// ---- Gizmo ----

void SNodeVertexEdits::BakePendingTransform()
{
    for (size_t i = 0; i < m_aSelection.size(); ++i)
    {
        const float s = m_aSelection[i].Strength;
        if (!(s > 0.0f))
            continue;
        const SMatrix3x3 matFrame = GetFrame(std::uint32_t(i));
        SMatrix3x3 matInverse = matFrame;
        if (!matInverse.Invert())
            matInverse = matFrame;
        if (i < VertexMoves.size())
            VertexMoves[i] += matInverse.Transform(m_vPendingTranslation * s);
        if (i < VertexRotates.size())
        {
            const SMatrix3x3 matPending = PendingRotation(m_vPendingRotation, s);
            VertexRotates[i] = Multiply(Multiply(Multiply(VertexRotates[i], matFrame), matPending), matInverse);
        }
    }
    m_vPendingTranslation = SVector3();
    SMatrix3x3().GetAxisAngle(m_vPendingRotation);
    UpdateInspectorText(false);
}

void SNodeVertexEdits::SetPivotFromSelection(ZelTransform* pHelper)
{
    if (m_pMesh == nullptr)
        return;
    // The frames of the mesh as it stands now, edits included.
    CacheFrames();
    if (m_pMesh == nullptr)
        return;
    SVector3 vecSum;
    SVector3 avecRows[3];
    std::uint32_t nCount = 0;
    const size_t nVertices = std::min<size_t>(m_pMesh->m_uiNumVertices, m_aSelection.size());
    for (size_t i = 0; i < nVertices; ++i)
    {
        if (m_aSelection[i].State == 0)
            continue;
        vecSum += m_pMesh->m_pVertices[i].m_vecPosition;
        const SMatrix3x3& matFrame = m_aFrameCache[i];
        for (int nRow = 0; nRow < 3; ++nRow)
            avecRows[nRow] += matFrame.GetRow(nRow);
        ++nCount;
    }
    if (nCount == 0)
        return;
    const SVector3 vecCentre = vecSum / float(nCount);
    SMatrix3x3 matPivot;
    for (int nRow = 0; nRow < 3; ++nRow)
        matPivot.SetRow(nRow, (avecRows[nRow] / float(nCount)).Normalized());
    matPivot.Orthonormalize();
    SAxisAngle sRotation;
    matPivot.GetAxisAngle(sRotation);

    m_bIgnoreHelper = true;
    if (pHelper != nullptr)
    {
        pHelper->SetTranslation(vecCentre);
        pHelper->SetRotation(sRotation.m_vecAxis, sRotation.m_fAngle);
    }
    // The helper records the undo step when it takes this placement as the start of a drag.
    CommitMove();
    m_bIgnoreHelper = false;
    m_bPivotPlaced = true;
}

// ---- Selection texts ----

QString SNodeVertexEdits::FormatVertex(std::uint32_t nVertex) const
{
    const SMeshVertex& v = m_pMesh->m_pVertices[nVertex];
    const float* pfAttributes = v.m_sAttributes.m_afValues;
    QString strText;
    strText += QString::asprintf("position: %g, %g, %g\n", double(v.m_vecPosition.x), double(v.m_vecPosition.y),
                                 double(v.m_vecPosition.z));
    strText += QString::asprintf("uv: %g, %g\n", double(v.m_afTexCoords[0]), double(v.m_afTexCoords[1]));
    strText += QString::asprintf("normal: %g, %g, %g\n", double(v.m_vecNormal.x), double(v.m_vecNormal.y),
                                 double(v.m_vecNormal.z));
    strText += QString::asprintf("binormal: %g, %g, %g\n", double(v.m_vecBinormal.x), double(v.m_vecBinormal.y),
                                 double(v.m_vecBinormal.z));
    strText += QString::asprintf("tangent: %g, %g, %g\n", double(v.m_vecTangent.x), double(v.m_vecTangent.y),
                                 double(v.m_vecTangent.z));
    strText += QString::asprintf("ao: %g\n", double(v.m_fPositionW));
    strText += QString::asprintf("color: %0x\n", unsigned(v.m_uiColor));
    strText += QString::asprintf("wind_alpha: %g, %g, %g, %g\n", double(pfAttributes[0]), double(pfAttributes[1]),
                                 double(pfAttributes[2]), double(pfAttributes[3]));
    strText += QString::asprintf("wind_beta:  %g, %g, %g, %g\n", double(pfAttributes[4]), double(pfAttributes[5]),
                                 double(pfAttributes[6]), double(pfAttributes[7]));
    strText += QString::asprintf("wind_gamma: %g, %g, %g, %g\n", double(pfAttributes[8]), double(pfAttributes[9]),
                                 double(pfAttributes[10]), double(pfAttributes[11]));
    return strText;
}

void SNodeVertexEdits::SpreadFrom(std::uint32_t nSource, float fDistance)
{
    const SVector3 vecSource = m_aSelection[nSource].Position;
    const float fDistanceSquared = fDistance * fDistance;
    const std::int64_t nRecords = std::int64_t(m_aSelection.size());
    // Each run writes only the records it examines; the source itself is left alone. Small
    // meshes are done before a team of threads would have started.
#pragma omp parallel for schedule(static) if (nRecords >= knParallelRecords)
    for (std::int64_t i = 0; i < nRecords; ++i)
    {
        SVertexSelection& selection = m_aSelection[size_t(i)];
        if (std::uint32_t(i) == nSource || selection.State != 0)
            continue;
        const SVector3 vecDelta = selection.Position - vecSource;
        if (std::fabs(vecDelta.x) > fDistance || std::fabs(vecDelta.y) > fDistance ||
            std::fabs(vecDelta.z) > fDistance)
            continue;
        const float fSquared = vecDelta.LengthSquared();
        if (!(fSquared < fDistanceSquared))
            continue;
        const float u = 1.0f - std::sqrt(fSquared) / fDistance;
        selection.Strength = std::max(selection.Strength, FalloffWeight(m_eFalloff, u));
        m_aSelectionColors[size_t(i)] = SoftColor(selection.Strength);
    }
}

void SNodeVertexEdits::UpdateInspectorText(bool bNoSpread)
{
    if (m_pMesh == nullptr)
        return;
    const float fDistance = m_fFalloffDistance * (m_pNode != nullptr ? m_fTriangleScale : 1.0f);
    m_nSelectedCount = 0;
    m_vSelectionCenter = SVector3();
    const std::int64_t nRecords = std::int64_t(m_aSelection.size());
    m_aSelectionColors.resize(m_aSelection.size());
#pragma omp parallel for schedule(static) if (nRecords >= knParallelRecords)
    for (std::int64_t i = 0; i < nRecords; ++i)
    {
        m_aSelection[size_t(i)].Strength = 0.0f;
        m_aSelectionColors[size_t(i)] = kvecBaseColor;
    }

    std::int64_t nLast = -1;
    for (std::int64_t c = 0; c < nRecords; ++c)
    {
        SVertexSelection& selection = m_aSelection[size_t(c)];
        if (selection.State == 0)
            continue;
        const bool bInMesh = c < std::int64_t(m_pMesh->m_uiNumVertices);
        if (bInMesh)
            m_vSelectionCenter += m_pMesh->m_pVertices[c].m_vecPosition;
        ++m_nSelectedCount;
        selection.Strength = 1.0f;
        m_aSelectionColors[size_t(c)] = kvecSelectedColor;
        if (m_nSelectedCount == 1 && bInMesh)
            m_strSelectionDetails = FormatVertex(std::uint32_t(c));
        nLast = c;
        if (m_bSoftSelection && !bNoSpread)
            SpreadFrom(std::uint32_t(c), fDistance);
    }

    if (m_nSelectedCount == 0)
    {
        m_strSelectionTitle = QStringLiteral("No vertex selected");
        m_strSelectionDetails = QString::fromLatin1(kszSelectSingle);
    }
    else if (m_nSelectedCount == 1)
    {
        m_strSelectionTitle = QString::asprintf("Vertex %d", int(nLast));
    }
    else
    {
        m_strSelectionTitle = QStringLiteral("Multiple");
        m_strSelectionDetails = QString::fromLatin1(kszSelectSingle);
    }
    if (m_nSelectedCount > 0)
        m_vSelectionCenter /= float(m_nSelectedCount);
}

void SNodeVertexEdits::UpdateSelectionSummary()
{
    m_nSelectedCount = 0;
    m_vSelectionCenter = SVector3();
    m_aSelectionColors.resize(m_aSelection.size());
    size_t nLast = 0;
    for (size_t i = 0; i < m_aSelection.size(); ++i)
    {
        const SVertexSelection& selection = m_aSelection[i];
        if (selection.State != 0)
        {
            m_aSelectionColors[i] = kvecSelectedColor;
            ++m_nSelectedCount;
            m_vSelectionCenter += selection.Position;
            nLast = i;
        }
        else
        {
            m_aSelectionColors[i] = selection.Strength > 0.0f ? SoftColor(selection.Strength) : kvecBaseColor;
        }
    }
    if (m_nSelectedCount == 0)
    {
        m_strSelectionTitle = QStringLiteral("No vertex selected");
        m_strSelectionDetails = QString::fromLatin1(kszSelectSingle);
    }
    else if (m_nSelectedCount == 1)
    {
        m_strSelectionTitle = QString::asprintf("Vertex %d", int(nLast));
    }
    else
    {
        m_strSelectionTitle = QStringLiteral("Multiple");
        m_strSelectionDetails = QString::fromLatin1(kszSelectSingle);
    }
    if (m_nSelectedCount > 0)
        m_vSelectionCenter /= float(m_nSelectedCount);
}

void SNodeVertexEdits::UpdateMoveInspectorText()
{
    if (m_pMesh == nullptr)
    {
        m_strSelectionTitle = QStringLiteral("Invalid selection");
        m_strSelectionDetails = QStringLiteral("Missing mesh");
        return;
    }
    const size_t nVertices = std::min<size_t>(m_pMesh->m_uiNumVertices, m_aSelection.size());
    for (size_t i = 0; i < nVertices; ++i)
    {
        if (m_aSelection[i].State != 0)
        {
            m_strSelectionDetails = FormatVertex(std::uint32_t(i));
            break;
        }
    }
    if (m_nSelectedCount == 1)
        return;
    if (m_nSelectedCount > 1)
        m_strSelectionTitle = QStringLiteral("Multiple");
    m_strSelectionDetails = QString::fromLatin1(kszSelectSingle);
}
