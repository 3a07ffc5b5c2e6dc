/*
 * Lays out the arc handles for editing a leaf's orientation, sensitivity, deformation and size. It
 * derives three base frames from the node's start frame, describes each arc in a table row and
 * passes everything to LayoutLeafArcHandles, scaled to the leaf size.
 */
#include "nodes/batchedleaf/CBatchedLeafNode.h"

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "nodes/LeafManipulators.h"
#include "nodes/SManipulatorHandleList.h"

#include <iterator>

void CBatchedLeafNode::LayoutManipulators(SManipulatorHandleList& handles)
{
    const int nFirst = m_nManipulatorHandles;
    // Nothing is laid out when the node's first handle index is negative or past the end of the
    // list.
    if (nFirst < 0 || nFirst >= handles.GetCount())
        return;
    // Half the leaf size, so a leaf of size 4 gives scales of 2, 2 and 0.1.
    const float s = 0.5f * m_fLeafSize;

    // Base frames A (the frame a quarter turn back about Y), B and C.
    SMatrix3x3 aFrames[3];
    aFrames[0] = m_matStartFrame;
    aFrames[0].RotateY(-90.0f);
    // B and C start as copies of A, so A must be turned first. B's turn undoes that of A, while C
    // needs its X turn before its Y turn, as rotations do not commute.
    aFrames[1] = aFrames[0];
    aFrames[1].RotateY(90.0f);
    aFrames[2] = aFrames[0];
    aFrames[2].RotateX(90.0f);
    aFrames[2].RotateY(90.0f);
    // Indices into aFrames; they must match the order in which the frames are filled.
    constexpr int A = 0;
    constexpr int B = 1;
    constexpr int C = 2;
    // The bound is written out, so it must change with the number of rows: with fewer than 11,
    // zero-filled entries would remain and std::size would still count them.
    const SLeafArcHandle aArcs[11] = {
        {"Fold", R_LOCAL_ORIENTATION_FOLD, B, 45.0f, {2.0f, 2.75f}, 35.0f, 69, 500.0f, R_LOCAL_ORIENTATION_FOLD, 0},
        {"Face", R_LOCAL_ORIENTATION_FACE, C, 45.0f, {2.0f, 2.75f}, 35.0f, 69, -500.0f, R_LOCAL_ORIENTATION_FACE, 0},
        {"Align", R_LOCAL_ORIENTATION_ALIGN, A, 45.0f, {2.0f, 2.75f}, 35.0f, 69, 500.0f, R_LOCAL_ORIENTATION_ALIGN, 0},
        {"Up rotation", R_FINAL_ADJUSTMENTS_UP, B, 45.0f, {2.9f, 3.125f}, 25.0f, 49, 500.0f, R_FINAL_ADJUSTMENTS_UP, 0},
        {"Right rotation", R_FINAL_ADJUSTMENTS_RIGHT, C, 45.0f, {2.9f, 3.125f}, 25.0f, 49, -500.0f,
         R_FINAL_ADJUSTMENTS_RIGHT, 0},
        {"Out rotation", R_FINAL_ADJUSTMENTS_OUT, A, 45.0f, {2.9f, 3.125f}, 25.0f, 49, 500.0f, R_FINAL_ADJUSTMENTS_OUT,
         0},
        {"Sky sensitivity", R_SENSITIVITY_SKY, C, 75.0f, {3.275f, 3.725f}, 12.0f, 23, 500.0f, R_SENSITIVITY_SKY, 1},
        {"Parent sensitivity", R_SENSITIVITY_PARENT_AMOUNT, C, 55.0f, {3.275f, 3.725f}, 6.0f, 11, -500.0f,
         R_SENSITIVITY_PARENT_AMOUNT, 1},
        {"Fold (deformation)", R_DEFORMATION_FOLD, B, 30.0f, {3.275f, 3.725f}, 6.0f, 11, 500.0f, R_DEFORMATION_FOLD, 1},
        {"Size", R_LEAVES_SIZE, A, 45.0f, {3.275f, 3.725f}, 6.0f, 11, 100.0f, R_LEAVES_SIZE, 1},
        {"Curl", R_DEFORMATION_CURL, B, 45.0f, {3.5f, 3.95f}, 6.0f, 11, 500.0f, R_DEFORMATION_CURL, 1},
    };
    LayoutLeafArcHandles(*this, handles, nFirst, aArcs, int(std::size(aArcs)), aFrames, SVector3(), {s, s, 0.05f * s});
}
