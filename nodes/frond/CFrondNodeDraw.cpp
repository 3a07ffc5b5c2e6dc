/*
 * Draws the frond's overlays with immediate-mode OpenGL and lays out its four editing handles, so
 * the drawing half needs a current context. Draw decides from the node's state and the model's
 * draw flags whether lighting normals, skin normals or hints appear, then passes on to the
 * children. CreateManipulators appends slots to a shared handle list and remembers the list;
 * UpdateManipulators later refills the same slots. PlaceManipulators does the work for both and
 * reads the current path, so handles move with the tip after a rebuild.
 */
#include "nodes/frond/CFrondNode.h"

#include "framework/SBox.h"
#include "framework/SMatrix3x3.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/SManipulatorHandleList.h"
#include "scene/helpers/SGlobalLighting.h"
#include "scene/helpers/ZelLight.h"

#include <GL/glew.h>

#include <algorithm>

namespace
{
// Both bits are tested against the model's draw flags.
constexpr std::uint32_t kuFrondDrawHints = 0x80;
constexpr std::uint32_t kuFrondDrawNormals = 0x100;
// Must equal the number of handles PlaceManipulators fills: roll, width scale, fold and curl. A
// smaller count would make it run off the list and warn.
constexpr int knFrondHandleCount = 4;
// Handle kinds the node manipulator knows: an arc around an axis, a line to drag along.
constexpr std::int32_t knFrondArcHandle = SManipulatorHandle::knKindNode;
constexpr std::int32_t knFrondLineHandle = SManipulatorHandle::knKindForceMarker;

// The largest side of the box; 0 for an empty box.
float FrondLargestSide(const SBox& box)
{
    if (!box.IsValid())
        return 0.0f;
    const SVector3 vecSize = box.m_vecMax - box.m_vecMin;
    return std::max({vecSize.x, vecSize.y, vecSize.z});
}

// Points, then a line strip through them: the rib's shape and its sample spacing both show.
void FrondDrawRib(const std::vector<SSpinePoint>& aRib)
{
    // Point size, line width and colour are not put back here; DrawHints saves and restores them
    // around its calls.
    glPointSize(8.0f);
    glColor4f(0.5f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_POINTS);
    for (const SSpinePoint& point : aRib)
        glVertex3f(point.m_vecPosition.x, point.m_vecPosition.y, point.m_vecPosition.z);
    glEnd();
    glLineWidth(1.0f);
    glBegin(GL_LINE_STRIP);
    for (const SSpinePoint& point : aRib)
        glVertex3f(point.m_vecPosition.x, point.m_vecPosition.y, point.m_vecPosition.z);
    glEnd();
}

// The normals the global lighting gave: never in mode 0, always in mode 2, otherwise while the
// scene light is selected; from every n-th vertex, orange, twice the line width.
void FrondDrawGlobalLightingNormals(const SSkinMesh& skin, const SGlobalLighting& lighting, bool bLightSelected)
{
    // m_nSecond is the mode. The null test covers a skin without vertex storage.
    if (lighting.m_nSecond == 0 || (lighting.m_nSecond != 2 && !bLightSelected) || skin.m_pVertices == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    const float fRatio = pApp != nullptr ? pApp->GetDevicePixelRatio(true) : 1.0f;
    // At least 1, because a stride of 0 would never advance the loop. A value of 10 draws the
    // normals of vertices 0, 10, 20 and so on.
    const std::uint32_t uiStride = std::uint32_t(std::max(1, lighting.m_nFirst));
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
    glLineWidth(2.0f * fRatio);
    glBegin(GL_LINES);
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; i += uiStride)
    {
        const SVector3& vecFrom = skin.m_pVertices[i].m_vecPosition;
        // m_fLast is the drawn length for a normal of unit length.
        const SVector3 vecTo = vecFrom + skin.m_pVertices[i].m_vecNormal * lighting.m_fLast;
        glVertex3f(vecFrom.x, vecFrom.y, vecFrom.z);
        glVertex3f(vecTo.x, vecTo.y, vecTo.z);
    }
    glEnd();
    glPopAttrib();
}

// The handle list is reused between nodes: a handle starts from nothing of the last owner's.
SManipulatorHandle& FrondResetHandle(SManipulatorHandleList& handles, int nIndex, CNode& node)
{
    // The index is not checked here, so the caller tests it against the list's count. The
    // reference points into the list's storage and is lost if the list is resized.
    SManipulatorHandle& handle = handles.m_aHandles[std::size_t(nIndex)];
    handle = SManipulatorHandle();
    handle.m_pNode = &node;
    handle.m_uActive = 1;
    return handle;
}
} // namespace

// ---- Overlays ----

void CFrondNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    // Returning here skips the children too: a removed, deleted or culled frond hides its whole
    // subtree from this pass.
    if (IsRemoved() || TestState(NS_DELETED) || IsCulled())
        return;
    const CTreeModel* pModel = FrondModel();
    const bool bShown = !IsHiddenOrIsolated() && (m_pGenerator == nullptr || !m_pGenerator->IsHiddenOrIsolated());
    // These normals are drawn for lighting style 0 alone, and from the full-detail skin whatever
    // level is being shown.
    if (bShown && pModel != nullptr && ParamEnum(R_LIGHTING_STYLE) == 0)
    {
        const ZelLight* pLight = pModel->GetLight();
        FrondDrawGlobalLightingNormals(m_lod0.m_main, pModel->GetGlobalLighting(), pLight != nullptr && pLight->IsSelected());
    }
    if (ShowsSelectionOverlay() && pModel != nullptr)
    {
        // A level not built yet counts as collapsed.
        const SLodSkinPair* pLevel = GetLodLevel(nLevel);
        const std::uint32_t uFlags = pModel->GetDrawFlags();
        if ((uFlags & kuFrondDrawNormals) != 0 && pLevel != nullptr && !pLevel->IsEmpty())
        {
            SBox box;
            GetBoundingBox(box);
            // A tenth of the box's largest side keeps the normals in proportion to the frond: a
            // box of 4 x 2 x 1 gives a length of 0.4. An invalid box gives 0.
            const float fLength = 0.1f * FrondLargestSide(box);
            DrawSkinFrames(pLevel->m_main, false, true, fLength);
            if ((m_uFrondFlags & FF_BACK_MATERIAL) != 0)
                DrawSkinFrames(pLevel->m_back, false, true, fLength);
        }
        // Only the node itself, or the node being edited, shows its anchor and ribs.
        if ((uFlags & kuFrondDrawHints) != 0 && (IsSelected() || pModel->GetEditedNode() == this))
            DrawHints(pLevel != nullptr ? &pLevel->m_main : nullptr);
    }
    // The base class is called for the sake of the children, so it is left out when they are not
    // wanted.
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

void CFrondNode::DrawHints(const SSkinMesh* pSkin)
{
    // The viewport bit is what saves the depth range, and the enable bit covers the depth test;
    // both are changed below.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT);
    // Squeezes the depth of everything drawn next to the near end, so the hints appear in front of
    // the model even while depth testing is still on.
    glDepthRange(0.0, 0.0);
    // Half the length of each arm of the anchor cross: a frond 2 wide gets arms reaching 0.1 to
    // either side.
    const float w = 0.05f * m_fLargestWidth;
    glLineWidth(2.0f);
    SVector3 P;
    // With an amount of 0 the anchor is not looked up at all. P is read only after the lookup
    // succeeded, so it needs no value for the failing case.
    if (ParamFloat(R_LIGHTING_PARENT_PUFFINESS_AMOUNT) != 0.0f &&
        GetParentAnchorPoint(ParamEnum(R_LIGHTING_PARENT_PUFFINESS_ANCHOR), P, 0.0f, 0.0f, false, false))
    {
        glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
        glBegin(GL_LINES);
        glVertex3f(P.x - w, P.y, P.z);
        glVertex3f(P.x + w, P.y, P.z);
        glVertex3f(P.x, P.y - w, P.z);
        glVertex3f(P.x, P.y + w, P.z);
        glVertex3f(P.x, P.y, P.z - w);
        glVertex3f(P.x, P.y, P.z + w);
        glEnd();
        glLineWidth(1.0f);
        if (pSkin != nullptr && pSkin->m_pVertices != nullptr)
        {
            // Every tenth vertex is enough to show which way the light is puffed out.
            glBegin(GL_LINES);
            for (std::uint32_t i = 0; i < pSkin->m_uiNumVertices; i += 10)
            {
                const SVector3& v = pSkin->m_pVertices[i].m_vecPosition;
                glVertex3f(P.x, P.y, P.z);
                glVertex3f(v.x, v.y, v.z);
            }
            glEnd();
        }
    }
    // The ribs are drawn without a depth test, so they also show through one another and through
    // the anchor's spokes.
    glDisable(GL_DEPTH_TEST);
    for (const SFrondPathPoint& point : m_aPath)
    {
        FrondDrawRib(point.m_aSide1);
        FrondDrawRib(point.m_aSide0);
        // The two sides may hold different numbers of mask ribs. They are drawn in pairs up to the
        // shorter list, so 3 and 2 give two pairs and no read past the end.
        const std::size_t nMasks = std::min(point.m_aSide1Masks.size(), point.m_aSide0Masks.size());
        for (std::size_t k = 0; k < nMasks; ++k)
        {
            FrondDrawRib(point.m_aSide1Masks[k]);
            FrondDrawRib(point.m_aSide0Masks[k]);
        }
    }
    glEnable(GL_DEPTH_TEST);
    glDepthRange(0.0, 1.0);
    glPopAttrib();
}

void CFrondNode::DrawLodPoints(int nLevel)
{
    // A level that does not exist gives null, and nothing is drawn.
    const SLodSkinPair* pLevel = GetLodLevel(nLevel);
    if (pLevel == nullptr)
        return;
    glPointSize(10.0f);
    pLevel->m_main.DrawPoints();
}

// ---- Handles ----

void CFrondNode::CreateManipulators(SManipulatorHandleList& handles)
{
    CNode::CreateManipulators(handles);
    // Room is made before placing, because PlaceManipulators fills existing slots and does not
    // grow the list. The base class goes first, so these four come after whatever it added.
    handles.m_aHandles.resize(handles.m_aHandles.size() + knFrondHandleCount);
    // UpdateManipulators writes through this pointer later, so the list has to stay alive and at
    // the same address for as long as updates may come.
    m_pHandles = &handles;
    PlaceManipulators(handles);
}

void CFrondNode::UpdateManipulators()
{
    if (m_pHandles != nullptr)
        PlaceManipulators(*m_pHandles);
}

void CFrondNode::PlaceManipulators(SManipulatorHandleList& handles)
{
    // Around the tip, so the handles follow the frond as it is reshaped.
    SMatrix3x3 F = m_matStartFrame;
    // Without a path there is no tip, and the handles gather around the frond's start instead.
    SVector3 Q = m_vecStartPosition;
    if (!m_aPath.empty())
    {
        F = m_aPath.back().m_point.m_mFrame;
        Q = m_aPath.back().m_point.m_vecPosition;
    }
    const SVector3 r2 = F.GetRow(2);
    // The handles are split between two points on either side of the tip along row 2 of its frame:
    // roll and width scale at A, fold and curl at B. This keeps their arcs from piling up on one
    // spot.
    const SVector3 A = Q + r2 * 0.75f;
    const SVector3 B = Q - r2 * 0.75f;

    // "None" (-1) places nothing.
    const int i = m_nManipulatorHandles;
    // i is the first of four consecutive slots. Each later slot is tested again before use, as the
    // list may end partway through them.
    const int n = handles.GetCount();
    if (i < 0 || i >= n)
        return;
    // Inner radius of the arcs, growing with the frond so that they clear a wide blade: a width of
    // 2 gives 0.6, and the roll arc then spans 0.6 to 1.1625.
    const float t = 0.3f * m_fLargestWidth;

    SManipulatorHandle& roll = FrondResetHandle(handles, i, *this);
    roll.m_nKind = knFrondArcHandle;
    roll.m_strName = QStringLiteral("Roll");
    roll.m_vecPosition = A;
    roll.m_fSize = 0.75f;
    roll.m_fWidth = 0.0375f;
    // The property and the target name the same record and must be changed together. The property
    // is the node's own edit, so a drag changes this frond and not the generator.
    roll.m_pProperty = GetOwnEditProperty(R_SHAPE_ROLL);
    roll.m_nTarget = R_SHAPE_ROLL;
    roll.m_afArcRadii[0] = t;
    roll.m_afArcRadii[1] = t + 0.5625f;
    roll.m_afArcAngles[0] = -1.3089969f;
    roll.m_afArcAngles[1] = 1.3089969f;
    roll.m_nArcSegments = 149;
    // Starts from the tip's frame and turns it so that the arc faces the right way. Rotations do
    // not commute, so the order of the three turns matters.
    roll.m_matFrame = F;
    roll.m_matFrame.RotateZ(90.0f);
    roll.m_matFrame.RotateX(180.0f);
    roll.m_matFrame.RotateY(90.0f);
    roll.m_afDragFactors[0] = 500.0f;
    roll.m_afDragFactors[1] = 500.0f;

    if (i + 1 >= n)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                qPrintable(GetName()), i + 1);
        // Handles placed before this point stay valid; only those that do not fit are left out.
        return;
    }
    SManipulatorHandle& width = FrondResetHandle(handles, i + 1, *this);
    width.m_nKind = knFrondLineHandle;
    width.m_strName = QStringLiteral("Width scale");
    width.m_matFrame = m_matStartFrame;
    const SVector3 C = F.GetRow(1) * 0.75f;
    // The line runs through A along row 1 of the tip's frame, reaching 0.75 times that row to each
    // side.
    width.m_vecPosition = A - C;
    width.m_vecSecondPoint = A + C;
    width.m_pProperty = GetOwnEditProperty(R_SHAPE_SCALE_WIDTH);
    width.m_nTarget = R_SHAPE_SCALE_WIDTH;
    width.m_fSize = 0.375f;
    const CNode* pParent = GetParentNode();
    // The drag factor follows the parent's length: a parent of length 4 gives 120. A frond without
    // a parent uses 1.
    width.m_afDragFactors[0] = pParent != nullptr ? 30.0f * pParent->GetLength() : 1.0f;
    width.m_afDragFactors[1] = -500.0f;
    width.m_fWidth = 0.0375f;

    // Fold and curl are two arcs on one side of the tip, curl outside fold.
    const struct
    {
        const char* m_szLabel;
        int m_nRecord;
        float m_fInner;
    } aBends[2] = {{"Fold", R_SHAPE_FOLD, t}, {"Curl", R_SHAPE_CURL, t + 0.9f}};
    for (int k = 0; k < 2; ++k)
    {
        // Fold takes slot i + 2 and curl i + 3. If fold does not fit, curl cannot either, so the
        // return below gives one warning instead of two.
        const int nIndex = i + 2 + k;
        if (nIndex >= n)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n", nIndex,
                                    n);
            return;
        }
        SManipulatorHandle& bend = FrondResetHandle(handles, nIndex, *this);
        bend.m_nKind = knFrondArcHandle;
        bend.m_strName = QString::fromLatin1(aBends[k].m_szLabel);
        bend.m_vecPosition = B;
        bend.m_fSize = 0.75f;
        bend.m_fWidth = 0.0375f;
        bend.m_pProperty = GetOwnEditProperty(aBends[k].m_nRecord);
        bend.m_nTarget = aBends[k].m_nRecord;
        // Both arcs are 0.5625 thick and curl starts 0.9 further out, which leaves a gap of 0.3375
        // between them. With t = 0.6, fold spans 0.6 to 1.1625 and curl 1.5 to 2.0625.
        bend.m_afArcRadii[0] = aBends[k].m_fInner;
        bend.m_afArcRadii[1] = aBends[k].m_fInner + 0.5625f;
        bend.m_afArcAngles[0] = -0.6108652f;
        bend.m_afArcAngles[1] = 0.6108652f;
        bend.m_nArcSegments = 69;
        // Fold and curl share this frame and their centre B, so the radii alone tell them apart.
        bend.m_matFrame = F;
        bend.m_matFrame.RotateY(90.0f);
        bend.m_afDragFactors[0] = 500.0f;
        bend.m_afDragFactors[1] = 500.0f;
    }
}
