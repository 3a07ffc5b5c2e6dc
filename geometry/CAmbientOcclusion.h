#pragma once

#include "geometry/IOcclusionDepthRenderer.h"
#include "geometry/SAmbientOcclusionVolume.h"
#include "model/IAmbientOcclusion.h"

#include <array>
#include <memory>
#include <vector>

class CTreeModel;
struct SBox;

// The tree's three occlusion volumes: kind 0 for the model's level-of-detail scores, kinds 1 to 4
// (the light's qualities) for the render vertices, kind 5 (whole sphere) for point samples. Each
// is made from 64 depth views of the tree in one canvas; the cell tests and the blur run here.
class CAmbientOcclusion : public IAmbientOcclusion
{
public:
    struct SKindSettings
    {
        int m_nCanvas = 512;
        int m_nTile = 64;
        int m_nGrid = 32;
        int m_nBlurPasses = 1;
    };

    CAmbientOcclusion(CTreeModel& model, std::unique_ptr<IOcclusionDepthRenderer> pRenderer);

    bool Compute(int nKind) override;
    bool BeginCompute(int nKind) override;
    float ContinueCompute(int nViews, int nParts) override;
    bool IsComputeWaiting() const override { return m_bWaiting; }
    void Apply() override;
    void Clear() override;
    float Sample(const SVector3& vecPoint) const override;
    float ShadeVertex(const SMeshVertex& vertex, bool bTwoSided) const override;
    bool ComputeStats(SAmbientOcclusionStats& stats, const std::vector<SSkinMesh*>& apParts) const override;
    bool NeedsOpenGL() const override { return !m_pRenderer || m_pRenderer->NeedsOpenGL(); }

    // Volume 0, 1 or 2.
    const SAmbientOcclusionVolume& GetVolume(int nIndex) const { return m_aVolumes[std::size_t(nIndex)]; }

    // Unknown kinds behave as kind 1.
    static SKindSettings GetKindSettings(int nKind);
    static int GetVolumeIndex(int nKind);
    // The tree's box widened by extent / G per side; false (nothing set) for an empty box.
    static bool ExtendBox(const SBox& box, int nGrid, SVector3& vMinimum, SVector3& vSize);
    static std::vector<SOcclusionView> BuildViews(int nKind, int nViews, const SVector3& vMinimum,
                                                  const SVector3& vSize);
    // Depth in [0, 1] of an orthographic view made linear between its near and far distances.
    static float LinearDepth(float fDepth, float fNear, float fFar);
    // From a canvas already linearised and dilated: sizes the volume's cells and tests each
    // against every view.
    static void EvaluateCells(SAmbientOcclusionVolume& volume, const std::vector<SOcclusionView>& aViews,
                              const std::vector<float>& afDepth, int nCanvas, int nTile);
    // The same for the z slices nFirstSlab to nFirstSlab + nSlabs - 1 of cells already sized.
    static void EvaluateCellSlabs(SAmbientOcclusionVolume& volume, const std::vector<SOcclusionView>& aViews,
                                  const std::vector<float>& afDepth, int nCanvas, int nTile, int nFirstSlab,
                                  int nSlabs);
    static void BlurCells(SAmbientOcclusionVolume& volume, int nPasses);
    // Openness at the vertex, less where its face turns towards the directions it is seen from.
    static float ShadeVertex(const SAmbientOcclusionVolume& volume, const SMeshVertex& vertex, bool bTwoSided);

private:
    // A computation between its first and last views: where they look and the depth drawn so far.
    struct SPendingCompute
    {
        int m_nKind = 1;
        SKindSettings m_settings;
        SVector3 m_vMinimum;
        SVector3 m_vSize;
        std::vector<SOcclusionView> m_aViews;
        std::vector<float> m_afDepth;
        int m_nDrawn = 0;
        // Whether the renderer was asked to ready the views' scene.
        bool m_bPreparing = false;
        // The parts of view m_nDrawn drawn so far, of the m_nViewParts it began with.
        int m_nPart = 0;
        int m_nViewParts = 1;
        // The volume as it is built after the last view, kept apart until it is whole: z slices
        // evaluated (-1 before the canvas is made linear), then blur passes and slices of the pass.
        SAmbientOcclusionVolume m_volume;
        int m_nSlabsDone = -1;
        int m_nBlurPass = 0;
        int m_nBlurSlabsDone = 0;
        // Each cell's blur weight, weighted openness and weighted direction for the pass, a plane
        // of cells each.
        std::vector<float> m_afBlurTerms;
    };

    // The views of the kind around the tree as it is; null when there is nothing to draw.
    std::unique_ptr<SPendingCompute> PlanCompute(int nKind) const;
    // Up to nViews more views; false when none was left or drawing failed.
    bool DrawViews(SPendingCompute& compute, int nViews);
    // The next part of the view in parts, or of the next view split in nParts.
    bool DrawViewPart(SPendingCompute& compute, int nParts);
    // From every view's depth: linearised, dilated, tested cell by cell and blurred, as much of it
    // as about uBudget cell tests (a cell against a view or a blur neighbourhood) take; true once
    // the volume is built and stored.
    bool BuildVolume(SPendingCompute& pending, std::size_t uBudget);

    CTreeModel& m_model;
    std::unique_ptr<IOcclusionDepthRenderer> m_pRenderer;
    std::array<SAmbientOcclusionVolume, 3> m_aVolumes;
    std::unique_ptr<SPendingCompute> m_pPending;
    // The last step drew nothing: the renderer was still readying the views.
    bool m_bWaiting = false;
};
