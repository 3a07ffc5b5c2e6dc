#pragma once

struct SMeshVertex;

// Twelve floats of per-vertex wind data (A0 to A11) carried by mesh vertices and spine points. Their
// layout, default and interpolation depend on the wind mode (the application's attribute layout):
// 0 to 5 legacy wind, 6 games, 7 visual effects, 8, 9 and any other: no interpolated fields.
struct SVertexAttributes
{
    static constexpr int knCount = 12;

    float m_afValues[knCount];

    // The default of the application's current wind mode (9, all zero, without an application).
    SVertexAttributes();
    // The default of the given wind mode.
    explicit SVertexAttributes(int nMode);

    bool operator==(const SVertexAttributes& s) const = default;

    // All twelve to zero, whatever the mode.
    void Clear();

    // Interpolation of a (t = 0) and b (t = 1) by the layout of nMode. The result starts from the
    // default of the application's current mode, so fields that the layout does not interpolate
    // keep that default.
    static SVertexAttributes Lerp(const SVertexAttributes& a, const SVertexAttributes& b, float fT, int nMode);

    // Barycentric blend of the attribute blocks of three vertices with weights w0, w1, w2; starts
    // from the default of the application's current mode like Lerp.
    static SVertexAttributes Blend3(const SMeshVertex& P, const SMeshVertex& Q, const SMeshVertex& R,
                                    const float afWeights[3], int nMode);

    // The wind mode the application currently asks for.
    static int CurrentMode();
};

static_assert(sizeof(SVertexAttributes) == 12 * sizeof(float));
