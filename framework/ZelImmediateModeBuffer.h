#pragma once

#include "framework/ZelGeometryBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZelImmediateModeBufferDef;

// A geometry buffer filled vertex by vertex in per-attribute arrays, then either uploaded once into
// a buffer object or sent in immediate mode, the fallback once buffer objects have failed.
class ZelImmediateModeBuffer : public ZelGeometryBuffer
{
public:
    explicit ZelImmediateModeBuffer(int nCapacity);
    ~ZelImmediateModeBuffer() override;

    // Uploads the arrays into a buffer object and empties them; nothing while the application
    // does not use buffer objects.
    void FinishVertices() override;
    int GetVertexCount() override;
    // The indexed vertices in immediate mode: 0 points, 1 line strip, 2 line loop, 3 lines,
    // 4 triangle strip, 5 triangle fan, 7 quad strip, 8 quads, anything else triangles.
    bool Draw(int nKind) override;

    std::vector<float>& Positions();
    // RGBA8, red in the low byte.
    std::vector<std::uint32_t>& Colors();
    std::vector<float>& Normals();
    std::vector<float>& Generic(int nAttribute);
    // The interleaved vertices kept after buffer objects were switched off during an upload.
    const std::vector<std::uint8_t>& GetClientCopy() const;

    // The OpenGL primitive of a draw kind.
    static unsigned PrimitiveOfKind(int nKind);

private:
    std::unique_ptr<ZelImmediateModeBufferDef> m_pImmediateDef;
};
