#pragma once

#include "geometry/IOcclusionDepthRenderer.h"

#include <cstdint>
#include <future>
#include <memory>
#include <vector>

class CTreeModel;
typedef struct RTCDeviceTy* RTCDevice;

// Casts the tree's occlusion depth views on the processor: one ray per tile pixel through the
// pixel's centre against the triangles the depth pass of the viewport draws (the batches of the
// previewed level of detail, the batched leaves and the occluding forces' meshes), cut-outs by
// their colour texture's alpha at the mip level the graphics card would sample, one-sided
// materials culled, and the polygon offset of the batched leaves and forces, into the same
// [0, 1] window depth a 24-bit depth buffer reads back. Needs no display and no context.
//
// The scene is built on the first view of a computation and kept for the views that follow, so
// a computation in steps builds it once; the last view or a recompute of the model releases it.
// A computation in steps readies it first: the batches are copied in the caller's thread, the ray
// tracer's index is built on a worker that owns the copies.
class CRayOcclusionDepthRenderer : public IOcclusionDepthRenderer
{
public:
    explicit CRayOcclusionDepthRenderer(CTreeModel& model);
    ~CRayOcclusionDepthRenderer() override;

    bool RenderOcclusionDepth(const std::vector<SOcclusionView>& aViews, int nFirst, int nCount, int nSize, int nTile,
                              std::vector<float>& afDepth) override;
    // A cast view is cheap: the first part casts the whole view, the others add nothing.
    bool RenderOcclusionDepthPart(const std::vector<SOcclusionView>& aViews, int nView, int nPart, int nParts,
                                  int nSize, int nTile, std::vector<float>& afDepth) override;
    bool PrepareViews(bool bRestart) override;
    bool NeedsOpenGL() const override { return false; }

    // Gives the model occlusion volumes cast by this renderer.
    static void AttachTo(CTreeModel& model);

private:
    // The triangles the next views are cast against, with their cut-out textures.
    struct SScene;

    // Null when the ray tracer could not make one.
    std::unique_ptr<SScene> BuildScene(RTCDevice pDevice) const;
    // The batches' copies, read from the model; the ray tracer's index is not made yet. With
    // bBorrowSkins a batch of one skin that the cast takes as it is refers to the skin's own
    // arrays instead: only for a scene built and cast before the model changes again.
    std::unique_ptr<SScene> CopyScene(bool bBorrowSkins = false) const;
    // Makes the copies' index: touches nothing but the scene, so it may run on any thread.
    static std::unique_ptr<SScene> CommitScene(RTCDevice pDevice, std::unique_ptr<SScene> pScene);
    // Waits for the builds begun and lets them go.
    void DropBuilds();

    CTreeModel& m_model;
    std::unique_ptr<SScene> m_pScene;
    std::uint32_t m_uComputeCount = 0;
    // A scene readied by PrepareViews for the next views, not yet cast.
    bool m_bPrepared = false;
    std::future<std::unique_ptr<SScene>> m_build;
    // Builds of computations given up, still running; each joins as it is let go.
    std::vector<std::future<std::unique_ptr<SScene>>> m_aDroppedBuilds;
};
