#pragma once

#include "mesh/COverlayLineBatch.h"
#include "model/IModelRenderer.h"
#include "render/views/CFrustumCull.h"
#include "render/SCachedShader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFrameTarget;
class CParallelPassDrawer;
class CGenerator;
class COutlineImage;
class CDepthMaskRaster;
class CNode;
class CTreeBuffer;
class CTreeModel;
class ZelDisplayObject;
struct SCameraView;
struct SRecordedDraw;

// Draws one tree model with the render mode's GLSL programs: the programs of every geometry
// class, the draw sweeps of the generators' render batches, selection and hover outlines through
// the stencil buffer, picking by colour and the material binding. Attaches itself to the model
// for its lifetime; every call runs with the model's OpenGL context current.
class CModelRenderer : public IModelRenderer
{
public:
    static constexpr int knClasses = 22;
    static constexpr int knSweeps = 10;

    // Draw kinds handed to a generator's drawing.
    enum EDrawKind
    {
        DrawGeometry = 0,
        DrawSelectionStencil = 1,
        DrawHoverStencil = 2,
        DrawPick = 3,
        DrawDepth = 4,
        DrawSolid = 5,
        DrawRangeStencil = 6,
        DrawWireframe = 7,
        DrawSelectionLines = 8,
        DrawHoverLines = 9,
        DrawPoints = 10,
    };

    // The frame's switches that a render-mode program can have compiled in, as bits of an index.
    enum EFrameSwitch
    {
        SwitchShadows = 1,
        SwitchBlendLayer = 2,
        SwitchImageAmbient = 4,
        SwitchDepthFade = 8,
        SwitchAmbientColours = 16,
        SwitchStill = 32,
        knSwitchCombinations = 64,
    };

    // One geometry class: the programs of its render mode, depth, solid and outline
    // variants and the sweep it is drawn in.
    struct SClassPrograms
    {
        std::uint32_t m_uiVisibilityBit = 0;
        SCachedShader m_aPrograms[4];
        int m_nSweep = 0;
        // The render-mode program made for each combination of the frame's switches, compiled on
        // first use from these defines; empty when the render-mode variant does not shade.
        std::string m_strRenderModeDefines;
        SCachedShader m_aSwitchPrograms[knSwitchCombinations];
        std::uint64_t m_uiSwitchesTried = 0;
        // The depth, solid and outline variants' defines and each variant without the wind's
        // vertex code, for frames the wind does not move, made on first use; the render mode's is
        // among the switch programs.
        std::string m_astrVariantDefines[4];
        SCachedShader m_aStillPrograms[4];
        std::uint32_t m_uiStillTried = 0;
        // The wind's vertex code alone, handing each vertex's moved position and normal on to
        // transform feedback; made on first use for a class the wind moves.
        SCachedShader m_captureProgram;
        bool m_bCaptureTried = false;
    };

    explicit CModelRenderer(CTreeModel& model);
    CModelRenderer(const CModelRenderer&) = delete;
    CModelRenderer& operator=(const CModelRenderer&) = delete;
    ~CModelRenderer() override;

    bool LoadShaders() override;
    void Draw(const SCameraView& view, bool bOverlayPass) override;
    bool PickAt(CGenerator*& pGenerator, CNode*& pNode, const SCameraView& view, int x, int y, bool bExact,
                bool bFiltered) override;
    void BindMaterial(int nMaterialId, float afColor[4]) override;
    void UseMeshProgram(int nMaterialId, const SMatrix4x4& matObject, bool bSolid, const float afColor[4]) override;
    void UseMaterialPreviewProgram(int nMaterialId, const float afEye[3]) override;
    void UseTexturePreviewProgram() override;
    bool UseGroundProgram() override;
    // The environment background's program with the caller's matrices; false when it is missing.
    bool UseEnvironmentProgram();
    void UseGeometryProgram(int nClass, bool bDepthPass, bool bSolidA, bool bSolidB) override;
    void SetColor(const float afColor[4]) override;
    void SetLightParameters(const float afColorA[4], const float afColorB[4], const float afColorC[4],
                            int nIntensity) override;

    // The drawing state a render mode asks for beyond its programs, by its name: 0 the usual, else
    // bits 1 opacity (no depth test), 2 overdraw and 4 subsurface amount (no depth test, blended).
    // Modes of one kind can draw in one pass.
    static int GetRenderModeStateKind(const std::string& strMode);

    // The parts of a main pass.
    void UpdateShaderConstants(const SCameraView& view);
    void SetTransparencyStates();
    void DrawModelGeometry(const SCameraView& view);
    void DrawSelectionOutline(const SCameraView& view);
    // The white outline of the model's hover object: a generator, or a node while space is held.
    void DrawHoverHighlight(const SCameraView& view);
    // The source generators of a selected Geometry force made from generators, filled pale yellow.
    void DrawForceSourceHighlight(const SCameraView& view);
    // Draws the selection outline's passes once over the view with nothing to outline (the
    // context current, the window's framebuffer bound) and leaves nothing drawn: the outline
    // variants of the tree's classes and the outline's own programs are made, and a driver that
    // compiles a program for each state it first meets (a software one takes most of a second
    // for the outline) does so then rather than in the frame after the first selection. False
    // when the outline is drawn from lines, which need nothing made.
    bool DrawOutlineAhead(const SCameraView& view);
    // Deletes the outlines' images while the context is current, before it goes.
    void ReleaseOutlineImages();
    // Programs the drawing made on first use: the frame switches', the still variants and the
    // outline's passes.
    int GetProgramsMadeOnUse() const;
    // The outline of the branch generators whose level lies in [nFirst, nLast], drawn while the trim
    // tool shows its level range.
    void DrawRangeEditOverlay(const SCameraView& view, int nFirst, int nLast);
    // The node overlays that the start node draws down its hierarchy: spines, hints, frames.
    void DrawNodeOverlays(const SCameraView& view);
    // Changes whenever a skin may have moved: the compute count and every render batch's revision.
    std::uint64_t GeometryState() const;

    // A generator's drawing of one sweep; true when a later sweep has more.
    bool DrawGenerator(CGenerator& generator, int nKind, int nRow, int nSweep, std::uint32_t& uiPickCounter,
                       bool bTransparent);
    void DrawBatch(int nKind, int nClass, CTreeBuffer& batch, std::uint32_t& uiPickCounter);
    // Selection and highlight index lists of the batches, for the selected nodes and pNode.
    void RebuildNodeBuffers(CGenerator& generator, int nRow, const CNode* pNode);
    // The single-node index lists of the batches for the hover object.
    void RebuildHoverBuffers(CGenerator& generator, int nRow, ZelDisplayObject* pHover);
    bool FindPickedBatch(CGenerator& generator, int nRow, std::uint32_t uiId, std::int32_t& nMaterial,
                         std::int32_t& nValue) const;
    CNode* PickNode(CGenerator& generator, int nRow, std::uint32_t uiId, int x, int y);
    // The subdivision node whose failed cage lies under the pixel, nearer than fBatchDepth; null
    // when none does.
    CNode* DepthPickFailedCages(int x, int y, float fBatchDepth);

    const SClassPrograms& GetClass(int nClass) const { return m_aClasses[std::size_t(nClass)]; }
    // Whether the model's draw flags (the Show menu) show the class.
    bool IsClassShown(int nClass) const;
    const SCachedShader& GetMeshProgram() const { return m_meshProgram; }
    const SCachedShader& GetTexturePreviewProgram() const { return m_texturePreviewProgram; }
    // The kind the main pass draws the geometry with: normal, solid (flat colour) or depth.
    void SetMainPassKind(int nKind, const float afSolidColor[4]);
    // How many programs the last LoadShaders compiled or took from the cache.
    int GetLoadedProgramCount() const { return m_nLoadedPrograms; }
    // Changes with every LoadShaders: what was drawn before may have been drawn by other programs.
    std::uint64_t GetProgramGeneration() const { return m_uProgramGeneration; }
    // Triangles (or quads) of the tree the last main pass in a view drew.
    std::uint64_t GetDrawnPrimitiveCount() const { return m_uiDrawnPrimitives; }
    // Depth passes from now on draw only every nParts-th batch, from batch nPart on, so that one
    // view of a big tree can be drawn over several turns; (0, 1) draws every batch again.
    void SetDepthPart(int nPart, int nParts);
    // Depth passes from now on draw only the primitives [uFirst, uEnd) of the batches in their
    // drawing order, so that a shadow map can be drawn over several turns; (0, 0) draws all again.
    void SetDepthRange(std::uint64_t uFirst, std::uint64_t uEnd);
    // The primitives of every batch the last depth pass met, drawn or not.
    std::uint64_t GetDepthPrimitiveCount() const { return m_uDepthMet; }

    // The tree's main pass drawn over several turns into a framebuffer of its own, for a frame
    // that shows it once it is whole. The passes of a frame's views count their primitives as one
    // run, each view in its own viewport of the target. A part draws the primitives
    // [m_uFirst, m_uEnd) of that run into the target, the first part after copying in what the
    // frame drew before each pass; a frame that shows the parts copies the target in place of
    // each pass.
    struct SMainPassParts
    {
        std::uint32_t m_uiTarget = 0;
        bool m_bShow = false;
        bool m_bFirst = false;
        std::uint64_t m_uFirst = 0;
        std::uint64_t m_uEnd = 0;
        // Filled in by the frame, from 0: the main passes it met and their primitives so far.
        int m_nPasses = 0;
        std::uint64_t m_uPrimitives = 0;
    };
    // Null draws the pass whole again.
    void SetMainPassParts(SMainPassParts* pParts) { m_pMainParts = pParts; }
    // Off, every view's pass runs the wind's vertex code itself, as without transform feedback.
    void SetWindCapture(bool bOn) { m_bWindCapture = bOn; }
    // Off, a big tree's main pass on a software driver is drawn from the current context alone.
    void SetPassSplitting(bool bOn) { m_bPassSplitting = bOn; }
    // The primitives of the last main pass that other contexts drew.
    std::uint64_t GetSplitPrimitiveCount() const { return m_uSplitPrimitives; }
    // Those of every main pass since the renderer was made, parts of a pass included.
    std::uint64_t GetSplitPrimitiveTotal() const { return m_uSplitPrimitiveTotal; }
    // Those of every outline's mask since the renderer was made.
    std::uint64_t GetSplitMaskPrimitiveTotal() const { return m_uSplitMaskPrimitiveTotal; }
    // Off, a selection's outline mask is always drawn by the driver, not filled on the processor.
    void SetProcessorMasks(bool bOn) { m_bProcessorMasks = bOn; }
    // The triangles of every outline's mask filled on the processor since the renderer was made.
    std::uint64_t GetProcessorMaskTriangleTotal() const { return m_uProcessorMaskTriangles; }
    // Between the two, the views' main passes are walked and recorded, each then drawn on a side
    // context of its own while the frame goes on: the frame's own pass of a view whose walk records
    // the same lays that picture in. False where no pass goes ahead: one that may be kept or drawn
    // in parts, a small tree, a driver that shades in parallel itself. Nothing is drawn here.
    // With bAlone the side contexts draw every view's whole run, for a frame that comes once they
    // are done (WaitForPassesAhead) and draws its passes with those started here; with bAllSides
    // a lone view goes to as many of them as a split pass may use.
    bool BeginPassesAhead(bool bAlone = false, bool bAllSides = false);
    void EndPassesAhead();
    bool HasPassesAhead() const;
    // Whether the passes started ahead are drawn within the time; and the longest a side drew.
    bool WaitForPassesAhead(std::int64_t nNanoseconds, std::int64_t& nLongest);
    // After the frame: lets go of the passes started ahead that no pass took.
    void DropPassesAhead();
    // The main pass as the parts ask: a part into their target, or the target copied in.
    void DrawModelGeometryPart(const SCameraView& view, SMainPassParts& parts);
    // A still frame's main passes, each view's on its own: while pFrameKey (what the caller drew the
    // frame from, the views' cameras aside), the view's camera and viewport and everything its pass
    // reads stay as they were, and the view holds what it held before its last pass, the view's
    // colour, depth and stencil are copied from that pass's result instead of being drawn. With
    // bActiveViewMoves the active view draws its pass and keeps none. With null, every pass is drawn
    // and the next one lets the kept results go.
    void SetStillPassKey(const std::vector<std::uint64_t>* pFrameKey, bool bActiveViewMoves);
    // Main passes shown from a kept result since the renderer was made.
    std::uint64_t GetKeptPassesShown() const { return m_uKeptPassesShown; }
    // Deletes the kept result's target while the context is current, before it goes.
    void ReleaseKeptPass();
    // Counts the releases: a picture kept around a pass goes with it.
    std::uint64_t GetKeptPassReleases() const { return m_uKeptPassReleases; }
    // The view's main pass walked undrawn as the still pass key would compare it, with the
    // primitives it would draw; false (auKey empty) where the pass keeps nothing.
    bool KeyStillPass(const SCameraView& view, std::vector<std::uint64_t>& auKey, std::uint64_t& uPrimitives);
    // The view's main pass is shown kept inside a picture its caller kept.
    void NoteKeptPassShown(std::uint64_t uPrimitives);
    // Colour, depth and stencil of the viewport from one framebuffer to the other; the view's
    // scissor bounds both copies alike.
    static void CopyViewport(const int anViewport[4], std::uint32_t uFrom, std::uint32_t uTo);

private:
    // The wind kind the vertex stage moves the tree by in this frame (9 for none): the wind object's
    // while it blows and the programs have its wind model.
    int ViewportWindKind();
    // The model's wind rows and the wind switch into the block, and the kind to the batches' draws.
    void UpdateWindConstants();
    // The model's bake values into the block the next bound program uploads.
    void CopyBakeValues() const;
    // The switches as the constant block holds them now, as the programs' branches read them.
    static int CurrentFrameSwitches();
    // The class's render-mode program for the current switches (made on first use), or its
    // general program when that one cannot be made.
    const SCachedShader& RenderModeProgram(int nClass);
    // The class's variant (0 render mode, 1 depth, 2 solid, 3 outline) for the frame: without the
    // wind's vertex code while the wind does not move the vertices.
    const SCachedShader& VariantProgram(int nClass, int nVariant);
    // While the wind blows, a software driver runs its vertex code for every vertex of every view:
    // in a layout of several views a main pass's batch is moved once per wind instead, and each
    // view draws the moved vertices with the still program, its outline masks too. True when the
    // batch holds them for the current wind.
    bool CaptureWindFor(int nKind, int nClass, CTreeBuffer& batch);
    // Smoothed lines or points, even with only triangles drawn, take a software driver's vertex
    // pipeline off its fast path (twice the drawing thread's time on llvmpipe). Filled passes turn
    // both off inside their own pushed enables; their line draws get the view's line smoothing back.
    void BeginFilledPass();
    void EndFilledPass();
    // The model's texture filtering level (none, x2 ... x16) on the bound material's six textures,
    // as far as the driver goes.
    void ApplyTextureFilterLevel();
    // One pass over the table; the first compile result that is not 0, else 0.
    int CompilePrograms(const std::string& strShared);
    // Sweeps of one kind over the generators within the focus level; true when all were drawn.
    bool DrawSweeps(int nKind, bool bTransparent);
    // The main pass's first sweeps: for a big tree on a software driver walked once to record
    // their draws, which are then drawn from several contexts at once.
    void DrawSweepsSideBySide();
    // What a recorded pass reads beyond its record: the batches' buffer writes and the textures.
    std::uint64_t ReadStamp() const;
    // Walks the sweeps of a kind recording their draws into aDraws instead of drawing; the wind
    // the walk catches is caught once it ends, by all contexts.
    void RecordSweeps(int nKind, std::vector<SRecordedDraw>& aDraws);
    // Catches the wind of the main pass's batches ahead of the light's pass, by all contexts.
    void CatchWindAhead();
    int PreviewRow() const;
    // Sweeps of one kind over the range-editable generators of levels nFirst to nLast.
    void DrawGeneratorRange(int nKind, int nFirst, int nLast);
    // Blended lines over the scene without depth writes; the caller pops the attributes.
    static void BeginOutlineState();
    // The outline in afColor of what the stencil kind nKind draws, from an image of it; false
    // when no image can be made, and the caller draws the outline's lines.
    bool DrawOutlineFromImage(int nKind, const float afColor[4]);
    // What an outline image of nKind shows: the view's matrices, the geometry, the selection or
    // hover, the wind's state.
    std::uint64_t OutlineImageKey(int nKind) const;
    // Whether the selection draws anything into its outline's stencil.
    bool HasSelectionToOutline(int nManipulatorMode) const;
    // An outline in afColor: its image, or else the stencil of what nStencilKind draws, then the
    // edges of what nLinesKind draws outside it.
    void DrawOutline(int nStencilKind, int nLinesKind, const float afColor[4]);
    void DrawSelectionWire();
    // The mask of an outline image of nKind drawn by several contexts at once, as a big main pass
    // is; false where it is not, and the caller draws it.
    bool DrawMaskSideBySide(int nKind);
    // After a mask was begun: a still selection's mask filled and widened on the processor, and the
    // outline image taken from there; false where the driver must draw it (wind, node selections,
    // zones, lines, culling).
    bool DrawMaskOnProcessor(int nKind);
    // Whether an outline's lines draw a batch or list of uPrimitives.
    bool IsLinedInOutline(std::uint32_t uPrimitives) const;
    // The main pass of a view, from the kept result when the still pass key allows it.
    void DrawStillPass(const SCameraView& view);
    // The pass drawer for the current context, made where it has none; false where none can be had.
    bool MakePassDrawer();
    // Whether auKey begins with auHead.
    static bool KeyBeginsWith(const std::vector<std::uint64_t>& auKey, const std::vector<std::uint64_t>& auHead);
    // Whether a main pass into anViewport may be kept for the frames after it.
    bool IsPassKeepable(const int anViewport[4]) const;
    // What the view's pass key holds before its batches: the frame's key, the view's camera, the
    // settings and the state the pass inherits, in m_auWalkKey.
    void BeginStillKey(const SCameraView& view);
    // The view's pass walked undrawn: its whole key in m_auWalkKey; the primitives it met.
    std::uint64_t WalkStillKey(const SCameraView& view);
    // What one batch's draw reads, appended to the pass's key while the pass is walked undrawn.
    void AppendBatchKey(int nKind, int nClass, const CTreeBuffer& batch, std::uint32_t uiFirst, std::uint32_t uiCount);

    CTreeModel& m_model;
    std::array<SClassPrograms, knClasses> m_aClasses;
    SCachedShader m_meshProgram;
    SCachedShader m_meshSolidProgram;
    SCachedShader m_groundProgram;
    SCachedShader m_texturePreviewProgram;
    SCachedShader m_environmentProgram;
    SCachedShader m_previewMeshProgram;
    int m_nLoadedPrograms = 0;
    std::uint64_t m_uProgramGeneration = 0;
    // The shared defines the programs were built with: the legacy wind's switches are among them.
    std::string m_strBuiltDefines;
    int m_nMainPassKind = DrawGeometry;
    float m_afSolidColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool m_bAssetResourcesCreated = false;
    // Set between BeginFilledPass and EndFilledPass when the view smooths its lines.
    bool m_bSmoothLinesInFilledPass = false;
    COverlayLineBatch m_overlayBatch;
    // The volume of the view being drawn, while the view culls by it.
    CFrustumCull m_frustum;
    bool m_bCulling = false;
    std::uint64_t m_uiDrawnPrimitives = 0;
    int m_nDepthPart = 0;
    int m_nDepthParts = 1;
    // Depth batches met since the part was set.
    int m_nDepthBatch = 0;
    std::uint64_t m_uDepthFirst = 0;
    std::uint64_t m_uDepthEnd = 0;
    std::uint64_t m_uDepthMet = 0;
    SMainPassParts* m_pMainParts = nullptr;
    bool m_bWindCapture = true;
    // Set during a main pass of a view that shares its frame's wind with others.
    bool m_bCaptureThisPass = false;
    // In the main pass, the wind of the generators the outlines draw is caught too while all
    // contexts catch it (m_bCatchingWind); m_bOutlinedGenerator says the generator drawn is one.
    bool m_bCaptureOutlined = false;
    bool m_bCatchingWind = false;
    bool m_bOutlinedGenerator = false;
    // Names the wind the batches' caught vertices were moved by: a new one for new wind rows.
    std::uint64_t m_uWindStamp = 0;
    std::array<std::array<float, 4>, 21> m_aafStampedWind{};
    int m_nStampedWindKind = -1;
    // Set while a generator's full-detail row draws while the view navigates at low detail: its
    // batches draw their lighter lists in the geometry passes.
    bool m_bLowDetailRow = false;
    // Set while a main pass draws a window of its primitives.
    bool m_bMainWindow = false;
    std::uint64_t m_uMainMet = 0;
    // Outlines
    std::unique_ptr<COutlineImage> m_pOutlineImage;
    // Set while the outline is drawn ahead: every generator counts as selected, and each batch
    // draws its first primitive only.
    bool m_bOutlineAhead = false;
    std::unique_ptr<CDepthMaskRaster> m_pMaskRaster;
    bool m_bProcessorMasks = true;
    std::uint64_t m_uProcessorMaskTriangles = 0;
    // While an outline's lines follow its image: the largest batch they draw. The lines of a big
    // batch cost a software driver's single vertex thread far more than its image does.
    static constexpr std::uint32_t knLinedPrimitives = 4096;
    std::uint32_t m_uLinedPrimitives = 0;
    // Counts the rebuilds of the selection and hover index lists.
    std::uint64_t m_uOutlineListBuilds = 0;
    int m_nProgramsMadeOnUse = 0;
    // Still passes
    const std::vector<std::uint64_t>* m_pStillFrameKey = nullptr;
    // Set while the main pass is walked for its key: batches add what they read and draw nothing.
    bool m_bKeyWalk = false;
    bool m_bActiveViewMoves = false;
    std::vector<std::uint64_t> m_auWalkKey;
    // The view's pixels before the pass, colour then depth with stencil.
    std::vector<std::uint32_t> m_auBefore;
    // One kept pass a viewport; views of a frame never overlap, so one target holds them all.
    struct SKeptPass
    {
        std::array<int, 4> m_anViewport{};
        std::vector<std::uint64_t> m_auKey;
        std::vector<std::uint32_t> m_auBefore;
    };
    std::vector<SKeptPass> m_aKeptPasses;
    std::unique_ptr<CFrameTarget> m_pKeptTarget;
    std::uint64_t m_uKeptPassesShown = 0;
    std::uint64_t m_uKeptPassReleases = 0;
    // Main passes from several contexts: the drawer, made for the first big pass a software
    // driver draws, the pass's recorded draws and the primitives of the last main pass.
    std::unique_ptr<CParallelPassDrawer> m_pPassDrawer;
    std::vector<SRecordedDraw> m_aRecordedDraws;
    std::vector<SRecordedDraw> m_aMaskDraws;
    // The wind's captures the recorded walk met, caught once it ends.
    std::vector<SRecordedDraw> m_aWindCatches;
    std::uint64_t m_uLastMainPrimitives = 0;
    bool m_bPassSplitting = true;
    std::uint64_t m_uSplitPrimitives = 0;
    std::uint64_t m_uSplitPrimitiveTotal = 0;
    std::uint64_t m_uSplitMaskPrimitiveTotal = 0;
    bool m_bPassesAhead = false;
    bool m_bPassesAheadAlone = false;
    bool m_bPassesAheadOnAllSides = false;
    // Set when a draw recorded into m_aRecordedDraws cannot go ahead of the frame.
    bool m_bAheadRefused = false;
    // Set while KeyStillPass walks: the pass's key goes there and nothing is drawn or kept.
    std::vector<std::uint64_t>* m_pWalkOnlyKey = nullptr;
    std::uint64_t m_uWalkOnlyPrimitives = 0;
};
