#pragma once

class CGenerator;

// The unwrapped-mesh settings that decide which batches share a UV chart. The GUI's dialog
// implements it; without one every row is Stacked with scale 1, grouped by geometry type.
class IUnwrapSettings
{
public:
    virtual ~IUnwrapSettings() = default;

    // 0 by geometry type, 1 by material, 2 by generator.
    virtual int GetControlMode() const = 0;
    // The "Area to favor" slider, 0 to 100.
    virtual int GetFavorArea() const = 0;
    // Row of a generator in generator mode; -1 when it has none.
    virtual int GetGeneratorRow(const CGenerator* pGenerator) const = 0;
    // A missing row is not unwrapped and has scale 1.
    virtual bool IsRowUnwrapped(int nRow) const = 0;
    virtual float GetRowScale(int nRow) const = 0;
    // Baked maps are laid out in UDIM tiles rather than one atlas per material.
    virtual bool UsesUdimLayout() const { return false; }
    // Pixels of the atlas's longer side, or of a UDIM tile's.
    virtual int GetBakeSize() const { return 1024; }
};
