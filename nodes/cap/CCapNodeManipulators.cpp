#include "nodes/cap/CCapNode.h"

#include "framework/SMatrix3x3.h"
#include "framework/SSpinePoint.h"
#include "framework/ZelSysApp.h"
#include "nodes/SManipulatorHandle.h"
#include "nodes/SManipulatorHandleList.h"

#include <QString>

#include <iterator>

namespace
{
constexpr int knCapHandles = 7;
constexpr float kfCapHandleRadians = 0.017453292f;

// One arc of the cap, by the value it edits; the frame is the branch end's, turned by the cap's
// angle so that the arcs lean with the disc.
struct SCapArcHandle
{
    const char* m_szLabel;
    float m_fInner; // the band's inner radius, where its label sits
    int m_nRecord;
    // 0: -angle about Z, then a quarter about Y; 1: a quarter less the angle about Z; 2: as 1, then
    // a further quarter about Z.
    int m_nTurn;
    float m_fDrag;
    float m_fOuter;
    std::int32_t m_nSegments;
    float m_afArc[2]; // degrees
    std::uint8_t m_uRecordSet;
};

const SCapArcHandle kaCapArcHandles[knCapHandles] = {
    {"Angle", 2.16f, CCapNode::R_CAP_ANGLE, 0, 500.0f, 2.7f, 24, {-45.0f, 45.0f}, 0},
    {"Slope", 2.16f, CCapNode::R_CAP_SLOPE, 1, -250.0f, 2.7f, 24, {45.0f, 81.0f}, 0},
    {"Slope", 2.16f, CCapNode::R_CAP_SLOPE, 1, -250.0f, 2.7f, 24, {99.0f, 135.0f}, 0},
    {"Displacement", 2.52f, CCapNode::R_DISPLACEMENT_AMOUNT, 1, 500.0f, 3.06f, 24, {84.6f, 95.4f}, 1},
    {"Offset", 2.16f, CCapNode::R_CAP_OFFSET, 1, 500.0f, 2.43f, 24, {84.6f, 95.4f}, 1},
    {"Lip thickness", 0.9f, CCapNode::R_CAP_LIP_THICKNESS, 0, -500.0f, 1.44f, 12, {166.5f, 193.5f}, 1},
    {"Lip height", 0.9f, CCapNode::R_CAP_LIP_HEIGHT, 2, 250.0f, 1.44f, 24, {26.28f, 63.0f}, 1},
};
} // namespace

void CCapNode::CreateManipulators(SManipulatorHandleList& handles)
{
    CNode::CreateManipulators(handles);
    handles.m_aHandles.resize(handles.m_aHandles.size() + std::size_t(knCapHandles));
    m_pHandles = &handles;
    PlaceManipulators(handles);
}

void CCapNode::UpdateManipulators()
{
    if (m_pHandles != nullptr)
        PlaceManipulators(*m_pHandles);
}

void CCapNode::PlaceManipulators(SManipulatorHandleList& handles)
{
    SEndGeometry end;
    if (!GetEndGeometry(0, end) || end.m_pSamples == nullptr || end.m_pSamples->empty())
        return;
    const int i = m_nManipulatorHandles;
    const int n = handles.GetCount();
    if (i < 0)
        return;
    if (i >= n)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                qPrintable(GetName()), i);
        return;
    }
    const SSpinePoint& sEnd = end.m_pSamples->back();
    const SVector3 vecCentre =
        sEnd.m_vecPosition + sEnd.m_mFrame.GetRow(2) * (GetFloatSetting(R_CAP_OFFSET) * sEnd.m_fRadius);
    const float fAngle = GetFloatSetting(R_CAP_ANGLE) * 360.0f;
    SMatrix3x3 aFrames[3] = {sEnd.m_mFrame, sEnd.m_mFrame, sEnd.m_mFrame};
    aFrames[0].RotateZ(-fAngle);
    aFrames[0].RotateY(90.0f);
    aFrames[1].RotateZ(90.0f - fAngle);
    aFrames[2].RotateZ(90.0f - fAngle);
    aFrames[2].RotateZ(90.0f);

    // A list cut short takes the handles that fit.
    for (int a = 0; a < knCapHandles && i + a < n; ++a)
    {
        const SCapArcHandle& arc = kaCapArcHandles[a];
        // The list is reused between nodes: nothing of the last owner's may stay.
        SManipulatorHandle& handle = handles.m_aHandles[std::size_t(i + a)];
        handle = SManipulatorHandle();
        handle.m_uActive = 1;
        handle.m_pNode = this;
        handle.m_nKind = SManipulatorHandle::knKindNode;
        handle.m_strName = QString::fromLatin1(arc.m_szLabel);
        handle.m_pProperty = GetOwnEditProperty(arc.m_nRecord);
        handle.m_nTarget = arc.m_nRecord;
        handle.m_matFrame = aFrames[arc.m_nTurn];
        handle.m_vecPosition = vecCentre;
        handle.m_fSize = 1.8f;
        handle.m_afDragFactors[0] = arc.m_fDrag;
        handle.m_afDragFactors[1] = arc.m_fDrag;
        handle.m_auFlags[0] = 1;
        handle.m_afArcRadii[0] = arc.m_fInner;
        handle.m_afArcRadii[1] = arc.m_fOuter;
        handle.m_afArcAngles[0] = arc.m_afArc[0] * kfCapHandleRadians;
        handle.m_afArcAngles[1] = arc.m_afArc[1] * kfCapHandleRadians;
        handle.m_nArcSegments = arc.m_nSegments;
        handle.m_auFlags[1] = arc.m_uRecordSet;
        handle.m_fWidth = 0.027f;
    }
}
