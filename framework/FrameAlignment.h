#pragma once

struct SMatrix3x3;
struct SVector3;

// Turns the frame (rows are its axes) by the shortest rotation that brings the frame's image of the
// local reference vector onto the direction. Zero vectors and directions already met leave the frame
// unchanged; opposite directions turn it half round about an axis perpendicular to both.
void AlignFrameToDirection(const SVector3& vecDirection, const SVector3& vecReference, SMatrix3x3& matFrame);
