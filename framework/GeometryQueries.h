#pragma once

#include "framework/SVector3.h"

// Point-against-primitive questions of editors, manipulators, projectors and node types. No state,
// no allocation.

// Whether P lies in triangle ABC, edges and corners included; a P off the triangle's plane is
// judged by its projection onto it. A triangle with two equal corners holds no point; one with
// three distinct collinear corners holds every point.
bool PointInTriangle(const SVector3& P, const SVector3& A, const SVector3& B, const SVector3& C);

// The point of triangle ABC closest to P.
SVector3 ClosestPointOnTriangle(const SVector3& A, const SVector3& B, const SVector3& C, const SVector3& P);

// Distance from P to segment AB; Q receives the closest point of the segment.
float DistancePointToSegment(const SVector3& P, const SVector3& A, const SVector3& B, SVector3& Q);
