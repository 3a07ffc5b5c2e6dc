#include "geometry/CAmbientOcclusion.h"

#include "framework/SBox.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

constexpr float c_fOcclusionGoldenAngle = 2.3999631f;
constexpr float c_fOcclusionBackground = 0.999f;

void OcclusionDilateBackground(std::vector<float>& afDepth, int nSize)
{
    const std::vector<float> afCopy = afDepth;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x)
        {
            float& fPixel = afDepth[std::size_t(y) * std::size_t(nSize) + std::size_t(x)];
            if (fPixel <= c_fOcclusionBackground)
                continue;
            float fLeast = fPixel;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < nSize && ny < nSize)
                        fLeast = std::min(fLeast, afCopy[std::size_t(ny) * std::size_t(nSize) + std::size_t(nx)]);
                }
            fPixel = fLeast;
        }
}

} // namespace

CAmbientOcclusion::CAmbientOcclusion(CTreeModel& model, std::unique_ptr<IOcclusionDepthRenderer> pRenderer)
    : m_model(model), m_pRenderer(std::move(pRenderer))
{
}

CAmbientOcclusion::SKindSettings CAmbientOcclusion::GetKindSettings(int nKind)
{
    switch (nKind)
    {
    case 2: return {512, 64, 64, 1};
    case 3: return {1024, 128, 128, 2};
    case 4: return {2048, 256, 256, 3};
    default: return {512, 64, 32, 1};
    }
}

int CAmbientOcclusion::GetVolumeIndex(int nKind)
{
    if (nKind == 0)
        return 0;
    return nKind == 5 ? 2 : 1;
}

bool CAmbientOcclusion::ExtendBox(const SBox& box, int nGrid, SVector3& vMinimum, SVector3& vSize)
{
    if (!box.IsValid() || nGrid < 2)
        return false;
    const SVector3 vExtent = box.m_vecMax - box.m_vecMin;
    if (!(vExtent.x >= 0.0f && vExtent.y >= 0.0f && vExtent.z >= 0.0f))
        return false;
    const SVector3 vMargin = vExtent / float(nGrid);
    vMinimum = box.m_vecMin - vMargin;
    vSize = vExtent + vMargin * 2.0f;
    return true;
}

float CAmbientOcclusion::LinearDepth(float fDepth, float fNear, float fFar)
{
    if (fDepth >= 1.0f)
        return 1.0f;
    const float fDenominator = fFar + fNear - (fFar - fNear) * fDepth;
    return fDenominator != 0.0f ? 2.0f * fNear / fDenominator : 1.0f;
}

std::vector<SOcclusionView> CAmbientOcclusion::BuildViews(int nKind, int nViews, const SVector3& vMinimum,
                                                          const SVector3& vSize)
{
    std::vector<SOcclusionView> aViews(std::size_t(std::max(nViews, 0)));
    const float R = vSize.Length();
    const SVector3 C = vMinimum + vSize * 0.5f;
    const float fLowZ = vMinimum.z + R * 0.25f;
    const int nRing = nViews / 3;
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nViews; ++i)
    {
        SOcclusionView& view = aViews[std::size_t(i)];
        if (nKind == 0)
        {
            // Three rings around the centre: above, level and below.
            int nFirst = 0;
            int nCount = nRing;
            float fHeight = C.z + 2.0f * vSize.z;
            if (i >= nRing && i < nViews - nRing)
            {
                nFirst = nRing;
                nCount = nViews - 2 * nRing;
                fHeight = C.z;
            }
            else if (i >= nViews - nRing)
            {
                nFirst = nViews - nRing;
                fHeight = C.z - 2.0f * vSize.z;
            }
            const float fAngle = 2.0f * 3.14159265f * float(i - nFirst) / float(std::max(nCount, 1));
            view.m_vEye = SVector3(C.x + R * std::cos(fAngle), C.y + R * std::sin(fAngle), fHeight);
        }
        else
        {
            const float e = nKind == 5 ? 2.0f * float(i) / float(nViews) - 1.0f : (float(i) + 0.5f) / float(nViews) - 1.0f;
            const float f = std::sqrt(std::max(0.0f, 1.0f - e * e));
            const float fTurn = float(i) * c_fOcclusionGoldenAngle;
            view.m_vEye = SVector3(C.x + R * f * std::cos(fTurn), C.y + R * f * std::sin(fTurn), fLowZ - R * e);
        }
        SVector3 vDirection = C - view.m_vEye;
        vDirection.Normalize();
        SVector3 vRight = vDirection.Cross(SVector3(0.0f, 0.0f, 1.0f));
        // A view straight down or up has no right from z; any level axis serves.
        if (vRight.Normalize() < 1e-6f)
            vRight = SVector3(1.0f, 0.0f, 0.0f);
        SVector3 vUp = vDirection.Cross(vRight);
        vUp.Normalize();
        view.m_vDirection = vDirection;

        float afLow[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
        float afHigh[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (int nCorner = 0; nCorner < 8; ++nCorner)
        {
            const SVector3 vCorner(vMinimum.x + ((nCorner & 1) ? vSize.x : 0.0f),
                                   vMinimum.y + ((nCorner & 2) ? vSize.y : 0.0f),
                                   vMinimum.z + ((nCorner & 4) ? vSize.z : 0.0f));
            const SVector3 vOffset = vCorner - view.m_vEye;
            const float afAlong[3] = {vOffset.Dot(vDirection), vOffset.Dot(vRight), vOffset.Dot(vUp)};
            for (int a = 0; a < 3; ++a)
            {
                afLow[a] = std::min(afLow[a], afAlong[a]);
                afHigh[a] = std::max(afHigh[a], afAlong[a]);
            }
        }
        // Ortho needs distinct bounds; a flat box gets a sliver.
        for (int a = 0; a < 3; ++a)
            if (afHigh[a] - afLow[a] < 1e-6f)
                afHigh[a] = afLow[a] + 1e-6f;
        view.m_fNear = afLow[0];
        view.m_fFar = afHigh[0];
        view.m_matView.SetIdentity();
        view.m_matView.LookAt(view.m_vEye, C, vUp);
        view.m_matProjection.SetIdentity();
        view.m_matProjection.Ortho(afLow[1], afHigh[1], afLow[2], afHigh[2], afLow[0], afHigh[0]);
        view.m_matProjection.Multiply(view.m_matViewProjection, view.m_matView);
    }
    return aViews;
}

void CAmbientOcclusion::EvaluateCells(SAmbientOcclusionVolume& volume, const std::vector<SOcclusionView>& aViews,
                                      const std::vector<float>& afDepth, int nCanvas, int nTile)
{
    const int G = volume.m_nGridSize;
    const std::size_t uCells = std::size_t(G) * std::size_t(G) * std::size_t(G);
    volume.m_aCells.assign(uCells, {0.0f, 0.0f, 0.0f, 1.0f});
    if (G < 2 || nTile <= 0 || nCanvas < nTile || afDepth.size() < std::size_t(nCanvas) * std::size_t(nCanvas))
        return;
    const int nPerRow = nCanvas / nTile;
    const SVector3 vStep(volume.m_vSize.x / float(G - 1), volume.m_vSize.y / float(G - 1),
                         volume.m_vSize.z / float(G - 1));
    const int nViews = std::min(int(aViews.size()), nPerRow * nPerRow);
#pragma omp parallel for schedule(static)
    for (std::int64_t c = 0; c < std::int64_t(uCells); ++c)
    {
        const int x = int(c % G);
        const int y = int((c / G) % G);
        const int z = int(c / (std::int64_t(G) * G));
        const SVector3 P(volume.m_vMinimum.x + float(x) * vStep.x, volume.m_vMinimum.y + float(y) * vStep.y,
                         volume.m_vMinimum.z + float(z) * vStep.z);
        int nSeen = 0;
        int nVisible = 0;
        SVector3 vSum;
        for (int v = 0; v < nViews; ++v)
        {
            const SOcclusionView& view = aViews[std::size_t(v)];
            const SVector3 vClip = view.m_matViewProjection.TransformPoint(P);
            const int nColumn = std::clamp(int((vClip.x * 0.5f + 0.5f) * float(nTile) + 0.5f), 0, nTile - 1);
            const int nRow = std::clamp(int((vClip.y * 0.5f + 0.5f) * float(nTile) + 0.5f), 0, nTile - 1);
            const std::size_t uPixel = std::size_t((v / nPerRow) * nTile + nRow) * std::size_t(nCanvas) +
                                       std::size_t((v % nPerRow) * nTile + nColumn);
            const float b = afDepth[uPixel];
            if (b >= c_fOcclusionBackground)
                continue;
            ++nSeen;
            // The cell's depth as the depth buffer would have stored it.
            const float fStored = std::trunc(((vClip.z + 1.0f) * 0.5f) * 16777216.0f + 0.5f) / 16777216.0f;
            if (b >= LinearDepth(fStored, view.m_fNear, view.m_fFar))
            {
                ++nVisible;
                vSum += view.m_vDirection;
            }
        }
        std::array<float, 4>& cell = volume.m_aCells[std::size_t(c)];
        float fOpen = 1.0f;
        if (nSeen > 0)
        {
            const float D = std::clamp(1.1f * float(nVisible) / float(nSeen), 0.0f, 1.0f);
            fOpen = 1.0f - 1.0f / (std::exp(12.0f * D - 4.0f) + 1.0f);
        }
        vSum.Normalize();
        cell = {vSum.x, vSum.y, vSum.z, fOpen};
    }
}

void CAmbientOcclusion::BlurCells(SAmbientOcclusionVolume& volume, int nPasses)
{
    const int G = volume.m_nGridSize;
    if (G <= 0 || volume.m_aCells.size() != std::size_t(G) * std::size_t(G) * std::size_t(G))
        return;
    for (int nPass = 0; nPass < nPasses; ++nPass)
    {
        const std::vector<std::array<float, 4>> aCopy = volume.m_aCells;
#pragma omp parallel for schedule(static)
        for (int z = 0; z < G; ++z)
            for (int y = 0; y < G; ++y)
                for (int x = 0; x < G; ++x)
                {
                    float fWeights = 0.0f;
                    float fOpen = 0.0f;
                    SVector3 vDirection;
                    for (int dz = -1; dz <= 1; ++dz)
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx)
                            {
                                const int nx = x + dx;
                                const int ny = y + dy;
                                const int nz = z + dz;
                                if (nx < 0 || ny < 0 || nz < 0 || nx >= G || ny >= G || nz >= G)
                                    continue;
                                const std::array<float, 4>& n =
                                    aCopy[std::size_t(nx) + std::size_t(G) * (std::size_t(ny) + std::size_t(G) * std::size_t(nz))];
                                // Darker and brighter neighbours both weigh more than the middle.
                                const float w = (n[3] - 0.25f) * (n[3] - 0.25f) + 0.4375f;
                                fWeights += w;
                                fOpen += w * n[3];
                                vDirection += SVector3(n[0], n[1], n[2]) * w;
                            }
                    vDirection.Normalize();
                    volume.m_aCells[std::size_t(x) + std::size_t(G) * (std::size_t(y) + std::size_t(G) * std::size_t(z))] =
                        {vDirection.x, vDirection.y, vDirection.z, fOpen / fWeights};
                }
    }
}

bool CAmbientOcclusion::Compute(int nKind)
{
    // Apart from a computation in steps, which goes on afterwards.
    std::unique_ptr<SPendingCompute> pCompute = PlanCompute(nKind);
    if (!pCompute || !DrawViews(*pCompute, int(pCompute->m_aViews.size())))
        return false;
    BuildVolume(*pCompute);
    return true;
}

bool CAmbientOcclusion::BeginCompute(int nKind)
{
    m_pPending = PlanCompute(nKind);
    return m_pPending != nullptr;
}

float CAmbientOcclusion::ContinueCompute(int nViews, int nParts)
{
    if (!m_pPending)
        return -1.0f;
    // The volume is built in a call of its own: the last views and the build together would hold
    // the window twice as long as a step.
    const int nTotal = int(m_pPending->m_aViews.size());
    if (m_pPending->m_nDrawn < nTotal)
    {
        const bool bInParts = m_pPending->m_nPart > 0 || nParts > 1;
        if (!(bInParts ? DrawViewPart(*m_pPending, nParts) : DrawViews(*m_pPending, nViews)))
        {
            m_pPending.reset();
            return -1.0f;
        }
        const float fPart = float(m_pPending->m_nPart) / float(m_pPending->m_nViewParts);
        return (float(m_pPending->m_nDrawn) + fPart) / float(nTotal + 1);
    }
    const std::unique_ptr<SPendingCompute> pDone = std::move(m_pPending);
    BuildVolume(*pDone);
    return 1.0f;
}

std::unique_ptr<CAmbientOcclusion::SPendingCompute> CAmbientOcclusion::PlanCompute(int nKind) const
{
    const SKindSettings settings = GetKindSettings(nKind);
    if (m_model.GetStartNode() == nullptr || !m_pRenderer)
        return nullptr;
    SBox box;
    m_model.GetBoundingBox(box);
    auto pCompute = std::make_unique<SPendingCompute>();
    if (!ExtendBox(box, settings.m_nGrid, pCompute->m_vMinimum, pCompute->m_vSize) ||
        pCompute->m_vSize.Length() < 1e-9f)
        return nullptr;
    pCompute->m_nKind = nKind;
    pCompute->m_settings = settings;
    const int nPerRow = settings.m_nCanvas / settings.m_nTile;
    pCompute->m_aViews = BuildViews(nKind, nPerRow * nPerRow, pCompute->m_vMinimum, pCompute->m_vSize);
    pCompute->m_afDepth.assign(std::size_t(settings.m_nCanvas) * std::size_t(settings.m_nCanvas), 1.0f);
    return pCompute;
}

bool CAmbientOcclusion::DrawViews(SPendingCompute& compute, int nViews)
{
    const int nCount = std::clamp(nViews, 1, std::max(int(compute.m_aViews.size()) - compute.m_nDrawn, 1));
    if (compute.m_nDrawn >= int(compute.m_aViews.size()) ||
        !m_pRenderer->RenderOcclusionDepth(compute.m_aViews, compute.m_nDrawn, nCount, compute.m_settings.m_nCanvas,
                                           compute.m_settings.m_nTile, compute.m_afDepth))
        return false;
    compute.m_nDrawn += nCount;
    return true;
}

bool CAmbientOcclusion::DrawViewPart(SPendingCompute& compute, int nParts)
{
    if (compute.m_nDrawn >= int(compute.m_aViews.size()))
        return false;
    // The share of the geometry a part draws follows from the count: it stays for the whole view.
    if (compute.m_nPart == 0)
        compute.m_nViewParts = std::max(nParts, 1);
    if (!m_pRenderer->RenderOcclusionDepthPart(compute.m_aViews, compute.m_nDrawn, compute.m_nPart,
                                               compute.m_nViewParts, compute.m_settings.m_nCanvas,
                                               compute.m_settings.m_nTile, compute.m_afDepth))
        return false;
    if (++compute.m_nPart >= compute.m_nViewParts)
    {
        compute.m_nPart = 0;
        ++compute.m_nDrawn;
    }
    return true;
}

void CAmbientOcclusion::BuildVolume(SPendingCompute& pending)
{
    const std::vector<SOcclusionView>& aViews = pending.m_aViews;
    std::vector<float>& afDepth = pending.m_afDepth;
    const int nCanvas = pending.m_settings.m_nCanvas;
    const int nTile = pending.m_settings.m_nTile;
    const int nPerRow = nCanvas / nTile;
#pragma omp parallel for schedule(static)
    for (int v = 0; v < int(aViews.size()); ++v)
    {
        const SOcclusionView& view = aViews[std::size_t(v)];
        const int x0 = (v % nPerRow) * nTile;
        const int y0 = (v / nPerRow) * nTile;
        for (int y = y0; y < y0 + nTile; ++y)
            for (int x = x0; x < x0 + nTile; ++x)
            {
                float& d = afDepth[std::size_t(y) * std::size_t(nCanvas) + std::size_t(x)];
                d = LinearDepth(d, view.m_fNear, view.m_fFar);
            }
    }
    // Thin twigs seen in no pixel of a small tile would leave holes: background takes its nearest
    // neighbour.
    OcclusionDilateBackground(afDepth, nCanvas);
    OcclusionDilateBackground(afDepth, nCanvas);

    // The grid size goes with the cells: a volume that could not be built keeps its last result.
    SAmbientOcclusionVolume& volume = m_aVolumes[std::size_t(GetVolumeIndex(pending.m_nKind))];
    volume.m_nGridSize = pending.m_settings.m_nGrid;
    volume.m_vMinimum = pending.m_vMinimum;
    volume.m_vSize = pending.m_vSize;
    EvaluateCells(volume, aViews, afDepth, nCanvas, nTile);
    BlurCells(volume, pending.m_settings.m_nBlurPasses);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}
