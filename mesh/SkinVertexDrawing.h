#pragma once

struct SMeshVertex;

// Sends one vertex record to the geometry programs as attributes 1 to 11, then attribute 0, which
// emits the vertex, with the current OpenGL context inside glBegin/glEnd. With afPosition the
// vertex is emitted there in opaque white instead of at its own position in its own colour.
void SendSkinVertexAttributes(const SMeshVertex& v, const float* afPosition = nullptr);
