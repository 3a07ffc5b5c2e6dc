#pragma once

#include "geometry/CTreeGeometry.h"
#include "geometry/SBatchMaterialKey.h"
#include "geometry/textures/SUnwrapChart.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// The atlas items of one layout as the atlas preview shows and edits them: which take part, which
// are selected, and the manual placements the tools, the number fields and the reset make. The
// items are copies of the geometry's charts; their batch pointers point into that geometry, so its
// owner keeps it alive while the items are held.
class CAtlasItemEditor
{
public:
    using Adjustments = std::map<std::string, CTreeGeometry::SAtlasAdjustment>;
    using Items = std::map<SBatchMaterialKey, SUnwrapChart>;

    enum ETool : int
    {
        Translate = 0,
        Rotate = 1,
        ScaleUniform = 2,
        Scale = 3,
    };

    // One corner of a drawn triangle: its place on the atlas (0 to 1) and its texture coordinate.
    struct SVertex
    {
        float m_afPosition[2] = {0.0f, 0.0f};
        float m_afTexCoord[2] = {0.0f, 0.0f};
    };

    // Replaces the items and clears the selection. With bSeparateAtlases only the items whose
    // material's atlas name (by material id) equals the filter take part.
    void SetItems(const Items& mapItems, const std::map<int, std::string>& mapAtlasNames, bool bSeparateAtlases);
    void Clear();
    const Items& GetItems() const { return m_mapItems; }
    bool IsSelected(const SBatchMaterialKey& key) const { return m_setSelected.count(key) != 0; }

    // ---- Filter ----
    void SetAtlasName(const std::string& strName);
    const std::string& GetAtlasName() const { return m_strAtlasName; }
    bool TakesPart(const SBatchMaterialKey& key) const;
    // The items that take part, in item order: what is drawn and what the pick colours count.
    std::vector<const SBatchMaterialKey*> GetShownKeys() const;

    // ---- Adjustments ----
    // Every item away from the identity by at least 1e-5 in any value, by key text.
    void GetAtlasAdjustments(Adjustments& mapAdjustments) const;
    // The selected items, or every item when none is selected, back to the identity.
    void ResetAtlasAdjustments();
    static bool IsIdentity(const SUnwrapChart& item);

    // ---- Selection and manual fields ----
    int CountSelected() const;
    // The material id of the first selected item; 0 when none is.
    int GetSelectedMaterialId() const;
    // x, y of the first placed corner, the placed edge lengths and the rotation; false (outputs
    // untouched) when nothing is selected.
    bool GetSelectedTransform(float& x, float& y, float& w, float& h, float& fRotation) const;
    void SetSelectedPos(float x, float y);
    // A zero length requested or placed leaves that scale as it is.
    void SetSelectedScale(float w, float h);
    void SetSelectedRotate(float fRotation);

    // ---- Mouse ----
    // A drag of (dx, dy) atlas units (up positive) applied by the tool to every selected item.
    void Drag(int nTool, float dx, float dy);
    // The tool after a released key: W, E, R (R toggles the two scale tools); -1 for other keys.
    static int ToolForKey(int nKey, int nTool);
    // The item index a pick colour encodes: red + 256 green + 65536 blue - 16; -16 on black.
    static int DecodePickColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    // The colour of the k-th shown item in the pick picture.
    static void EncodePickColor(int k, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);
    // Selects by the picked index: alone without Ctrl; with Ctrl the hit item is selected (bAdd)
    // or toggled. A negative or unknown index without Ctrl deselects everything.
    void ApplyPick(int nHit, bool bControl, bool bAdd);
    // The square pick picture's side for a view of that many device pixels: a power of two above
    // a quarter of its shorter side, 1 for a tiny view.
    static int PickSize(int nWidth, int nHeight);

    // ---- Placement ----
    // A point (u, v) of the item's charts placed on the atlas, the full-height rule left aside.
    static void PlacePoint(const SUnwrapChart& item, float u, float v, float& x, float& y);
    // The four placed corners of the item's UV bounds, from (uMin, vMin) counter-clockwise.
    static void PlacedCorners(const SUnwrapChart& item, float afCorners[4][2]);
    // The triangles that show the item, in atlas units with their texture coordinates.
    static void BuildTriangles(const SUnwrapChart& item, std::vector<SVertex>& aVertices);
    // A texture coordinate of a material's whole texture placed by the item's layout and adjustment.
    static void TransformToAtlas(const SUnwrapChart& item, float u, float v, float& uOut, float& vOut);

private:
    SUnwrapChart* FirstSelected();
    const SUnwrapChart* FirstSelected() const;

    Items m_mapItems;
    std::set<SBatchMaterialKey> m_setSelected;
    std::map<int, std::string> m_mapAtlasNames;
    bool m_bSeparateAtlases = false;
    std::string m_strAtlasName;
};
