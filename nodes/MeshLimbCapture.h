#pragma once

#include "nodes/SRegionSpinePoint.h"

#include <vector>

class CNode;
class CRayCast;
struct SMatrix3x3;
struct SVector3;

// Tracing the axis of a limb inside a mesh (a branch mesh's surface): centring points in the limb's
// cross-section, walking a spine of a given length, and locating points against such a spine. The
// mesh converter and the stitch both work on these spines.

// Moves vecStart to the centre of the mesh's cross-section; vecReference lies on the side the limb
// comes from. Rays go to pRayCaster, or to the node's own caster. On failure the start comes back,
// bFailed is set (never cleared) and the mean half-chord is 0.
SVector3 CenterInCrossSection(const SVector3& vecStart, const SVector3& vecReference, const CNode& node, bool& bFailed,
                              float& fMeanHalfChord, const CRayCast* pRayCaster = nullptr, float* pfMinimum = nullptr,
                              float* pfMaximum = nullptr);

// Appends samples to aSpine from vecStart along the unit direction until they cover fLength; each
// step is centred in the mesh of meshNode. vecTwist is the first frame's X reference, fStepHint the
// wanted step. With a curve node, record nCurveRecord's curve pulls points back toward the straight
// line. Answers true on failure (iteration limit, a centring that found nothing, no progress).
bool CaptureFixedLengthSpine(const CNode& meshNode, const SVector3& vecStart, const SVector3& vecDirection,
                             const SVector3& vecTwist, float fLength, float fStepHint, int nIterationLimit,
                             std::vector<SRegionSpinePoint>& aSpine, float fVScale, float& fMeanRadius,
                             const CNode* pCurveNode = nullptr, int nCurveRecord = -1);

// Identity turned so that Z runs along the tangent, then about Z so that X turns toward vecTwist.
SMatrix3x3 FrameAlongTangent(const SVector3& vecTangent, const SVector3& vecTwist);

// Whether the point lies between two successive sample planes and within the clearance of either end.
bool IsInsideRegion(const SVector3& vecPoint, float fClearance, const std::vector<SRegionSpinePoint>& aSpine);

// Where along the spine the point lies: V (below 0 under the first plane, above 1 past the last),
// the segment's ends, its frame and, when asked, the interpolated section minimum and maximum.
// Outputs the spine cannot answer keep what the caller put there.
void LocateOnRegionSpine(const SVector3& vecPoint, float fClearance, const std::vector<SRegionSpinePoint>& aSpine,
                         SVector3& vecSegmentStart, SVector3& vecSegmentEnd, float& fV, SMatrix3x3& matFrame,
                         float* pfMinimum = nullptr, float* pfMaximum = nullptr);

// Moves interior centres halfway toward their neighbours' mean, nPasses times, then refreshes the
// frames from nStart. Spines of fewer than three samples are left alone.
void RelaxSpine(std::vector<SRegionSpinePoint>& aSpine, int nPasses, int nStart);
// Tangents, planes and twist-continuous frames from nStart on, then the lengths.
void UpdateSpineFrames(std::vector<SRegionSpinePoint>& aSpine, int nStart);
void UpdateSpineLengths(std::vector<SRegionSpinePoint>& aSpine);
