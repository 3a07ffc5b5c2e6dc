#pragma once

class CTreeGeometry;

// The graphics-card work of one export geometry (texture packing, billboards, chart bakes), made
// by the application where an OpenGL context can be had, so that every export run does alike.
class IExportRenderers
{
public:
    virtual ~IExportRenderers() = default;
    // Hands the geometry the renderers its options need; they stay alive with this object.
    virtual void AttachTo(CTreeGeometry& geometry) = 0;
};
