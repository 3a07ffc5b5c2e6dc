#pragma once

struct RTCPointQueryFunctionArguments;

// Point-query callbacks that a ray caster's triangle geometry carries. The user record is an
// SRayCastPointQuery or an SRayCastCollectQuery whose source is the mesh the geometry shares.
// Distances are in world space; a query through instances is transformed as the ray tracer's
// instance stack says.

// Keeps the nearest triangle found so far and shrinks the query radius to its distance.
bool RayCastClosestPointCallback(RTCPointQueryFunctionArguments* pArgs);

// Appends every triangle nearer than the radius; the radius stays, so all of them are visited.
bool RayCastCollectCallback(RTCPointQueryFunctionArguments* pArgs);
