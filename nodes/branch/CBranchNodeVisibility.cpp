/*
 * Decides which branch settings a property editor shows and which of them are greyed out.
 * IsPropertyVisible handles a generator's rows and IsPropertyShown a node's own; both fill an
 * SBranchRowContext and hand it to ShowBranchRow with a CBranchRowLookup, which hides whether
 * values come from a row list or from a node. The answer covers just the asked row, but the call
 * also switches the enabled flags of related rows. Those flags persist on the rows, so the order
 * of the rules matters.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/CUvPatchProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/branch/SUvTileState.h"

#include <QString>

#include <cstddef>
#include <initializer_list>

namespace
{
// The rows the rules look at, by record: a generator's branch rows and their values, or a node's
// own edit properties and its parameters (the generator's values with the node's edits).
class CBranchRowLookup
{
public:
    // pList may be null; Row then finds nothing and Int reads 0.
    CBranchRowLookup(ZelProperty* pProperty, const CNode::PropertyList* pList) : m_pProperty(pProperty), m_pList(pList)
    {
    }
    CBranchRowLookup(ZelProperty* pProperty, const CBranchNode& node) : m_pProperty(pProperty), m_pNode(&node) {}

    // A generator may lack some rows, and a node has none before it is prepared for editing.
    ZelProperty* Row(int nRecord) const
    {
        if (nRecord < 0 || nRecord >= CBranchNode::RECORD_COUNT)
            return nullptr;
        // A node's rows are looked up by the key in the template, while a generator's list is
        // indexed by the record number itself.
        if (m_pNode != nullptr)
        {
            return m_pNode->TestState(CNode::NS_OWN_PROPERTIES)
                       ? m_pNode->FindProperty(m_pNode->GetPropertyTemplates()[std::size_t(nRecord)].m_strKey)
                       : nullptr;
        }
        return m_pList != nullptr && std::size_t(nRecord) < m_pList->size() ? (*m_pList)[std::size_t(nRecord)]
                                                                             : nullptr;
    }
    int Int(int nRecord) const
    {
        // The node's settings answer even while it has no rows of its own, so the rules can read
        // values before there is anything to enable.
        if (m_pNode != nullptr)
            return int(m_pNode->GetIntSetting(nRecord));
        ZelProperty* pRow = Row(nRecord);
        // A row the generator lacks counts as 0, which the rules read as switched off or as style
        // 0.
        return pRow != nullptr ? int(pRow->GetInt()) : 0;
    }
    // Whether the asked property is the row of one of the records.
    bool Is(std::initializer_list<int> aRecords) const
    {
        for (int nRecord : aRecords)
        {
            // The null test on m_pProperty is needed because Row also returns null for a missing
            // row, and two nulls would compare equal.
            if (m_pProperty != nullptr && Row(nRecord) == m_pProperty)
                return true;
        }
        return false;
    }
    // Enabled flags stay on the rows, so every rule that greys a row out must light it again.
    void Enable(std::initializer_list<int> aRecords, bool bEnabled) const
    {
        for (int nRecord : aRecords)
        {
            // Missing rows are skipped, so a rule can name records that a generator or node does
            // not have.
            if (ZelProperty* pRow = Row(nRecord))
                pRow->SetEnabled(bEnabled);
        }
    }

private:
    ZelProperty* m_pProperty;
    const CNode::PropertyList* m_pList = nullptr;
    const CBranchNode* m_pNode = nullptr;
};

// Matches the parts anywhere in the key and is case-sensitive. A part ending in a colon picks a
// whole group, while one without, such as "Spine:Length", also catches longer names that continue
// it.
bool KeyContainsAny(const QString& strKey, std::initializer_list<const char*> aParts)
{
    for (const char* szPart : aParts)
    {
        if (strKey.contains(QLatin1String(szPart)))
            return true;
    }
    return false;
}

// Hidden rows still count: the values of R_DECORATOR_ENABLED and R_SPINE_DROOP_ENABLED steer
// ShowBranchRow although their own rows never appear.
constexpr std::initializer_list<int> kaAlwaysHiddenRows = {
    CBranchNode::R_WIND_LEGACY_UE4_QUORVEL_ROTATION,
    CBranchNode::R_VERTEX_COLOR_HIDDEN_GREEN_VALUE,
    CBranchNode::R_SPINE_DEBUG,
    CBranchNode::R_DECORATOR_ENABLED,
    CBranchNode::R_SKIN_SPLITS_BLEND,
    CBranchNode::R_SKIN_INTERSECTION_TEXTURE_BLEND_ENABLED,
    CBranchNode::R_SKIN_INTERSECTION_TEXTURE_BLEND_PULL,
    CBranchNode::R_SKIN_INTERSECTION_TEXTURE_BLEND_OFFSET,
    CBranchNode::R_HAND_DRAWN_CONVERT_TO_HAND_DRAWN,
    CBranchNode::R_HAND_DRAWN_NEW_CURVE_FIT,
    CBranchNode::R_HAND_DRAWN_NEW_CONTROL_POINT_STYLE,
    CBranchNode::R_HAND_DRAWN_RESAMPLE_CURVE_FIT_SCALAR,
    CBranchNode::R_HAND_DRAWN_RESAMPLE_CONTROL_POINT_STYLE,
    CBranchNode::R_HAND_DRAWN_FIT_TO_MESH,
    CBranchNode::R_SPINE_LENGTH_NEAREST_WHOLE_V_TILE,
    CBranchNode::R_SPINE_DROOP_ENABLED,
};

// R_SPINE_STYLE belongs here because matching the parent's spine is possible only with droop on;
// with droop off its row goes away and its value is ignored.
constexpr std::initializer_list<int> kaDroopRows = {
    CBranchNode::R_SPINE_DROOP_STYLE,
    CBranchNode::R_SPINE_DROOP_AMOUNT,
    CBranchNode::R_SPINE_DROOP_FRICTION,
    CBranchNode::R_SPINE_DROOP_STIFFNESS,
    CBranchNode::R_SPINE_DROOP_ITERATIONS,
    CBranchNode::R_SPINE_DROOP_RESOLVE_STEPS,
    CBranchNode::R_SPINE_DROOP_SELF_COLLIDE,
    CBranchNode::R_SPINE_DROOP_PIN_START,
    CBranchNode::R_SPINE_DROOP_PIN_END,
    CBranchNode::R_SPINE_DROOP_PIN_HAND_DRAWN,
    CBranchNode::R_SPINE_DROOP_PIN_ADDITIONAL,
    CBranchNode::R_SPINE_STYLE,
};

// Hidden for decorators. Otherwise they are greyed by the node's actual tile state on node rows,
// and by the tiling style on generator rows.
constexpr std::initializer_list<int> kaTilingRows = {
    CBranchNode::R_UV_MAPPING_TILING_OPTIMIZE_SEGMENTS,
    CBranchNode::R_UV_MAPPING_TILING_V_TOLERANCE,
    CBranchNode::R_UV_MAPPING_TILING_SEED,
};

// Switched as one block on generator rows. The fractional rules that split this group must run
// after the block, or it would light the rows they greyed.
constexpr std::initializer_list<int> kaURows = {
    CBranchNode::R_UV_MAPPING_U_ABSOLUTE,
    CBranchNode::R_UV_MAPPING_U_RELATIVE,
    CBranchNode::R_UV_MAPPING_U_OFFSET,
    CBranchNode::R_UV_MAPPING_U_FRACTIONAL_ENABLE,
    CBranchNode::R_UV_MAPPING_U_FRACTIONAL_AUTO,
    CBranchNode::R_UV_MAPPING_U_FRACTIONAL_VALUE,
    CBranchNode::R_UV_MAPPING_U_TWIST_AMOUNT,
    CBranchNode::R_UV_MAPPING_U_TWIST_RANDOM_FLIP,
};

// The skew correction row is not in this list, so the path for generators without a lone extension
// lights it separately.
constexpr std::initializer_list<int> kaVRows = {
    CBranchNode::R_UV_MAPPING_V_STYLE,
    CBranchNode::R_UV_MAPPING_V_ANCHOR,
    CBranchNode::R_UV_MAPPING_V_SCALE,
    CBranchNode::R_UV_MAPPING_V_PINCH,
    CBranchNode::R_UV_MAPPING_V_OFFSET,
};

// The single-target wind rows that files from before the wind modes still carry.
constexpr std::initializer_list<int> kaOldWindRows = {
    CBranchNode::R_WIND_APPLY,
    CBranchNode::R_WIND_WEIGHT,
    CBranchNode::R_WIND_OFFSET,
    CBranchNode::R_WIND_ROTATION,
    CBranchNode::R_WIND_EDIT_GLOBAL_WIND,
    CBranchNode::R_WIND_WEIGHT_AMOUNT,
    CBranchNode::R_WIND_WEIGHT_STYLE,
    CBranchNode::R_WIND_LEVEL_OFFSET,
    CBranchNode::R_WIND_INHERITED_WEIGHT_SCALE,
};

// The weight style in this group also picks which of the value and amount rows is shown.
constexpr std::initializer_list<int> kaGamesWindRows = {
    CBranchNode::R_WIND_GAMES_APPLY,
    CBranchNode::R_WIND_GAMES_WEIGHT_STYLE,
    CBranchNode::R_WIND_GAMES_WEIGHT_VALUE,
    CBranchNode::R_WIND_GAMES_WEIGHT_AMOUNT,
    CBranchNode::R_WIND_GAMES_LEVEL_OFFSET,
};

constexpr std::initializer_list<int> kaVfxWindRows = {
    CBranchNode::R_WIND_VFX_APPLY,
    CBranchNode::R_WIND_VFX_WEIGHT,
    CBranchNode::R_WIND_VFX_INHERITED_WEIGHT_SCALE,
    CBranchNode::R_WIND_VFX_LEVEL_OFFSET,
};

constexpr std::initializer_list<int> kaLegacyWindRows = {
    CBranchNode::R_WIND_LEGACY_UE4_QUORVEL_APPLY,
    CBranchNode::R_WIND_LEGACY_UE4_QUORVEL_WEIGHT,
};

constexpr std::initializer_list<int> kaLumberyardWindRows = {
    CBranchNode::R_WIND_LUMBERYARD_APPLY,
    CBranchNode::R_WIND_LUMBERYARD_WEIGHT,
};

// Wind kinds the application reports; any other value is one of the legacy modes.
constexpr int knGamesWindKind = 6;
constexpr int knVfxWindKind = 7;
constexpr int knLumberyardWindKind = 8;
// What decides a row besides the rows' values.
struct SBranchRowContext
{
    // A node's own rows: no generator rows, and a few rules of their own.
    bool m_bNodeLevel = false;
    // When false, rows whose name starts with "Vertex Color:" are hidden.
    bool m_bComputesVertexColors = true;
    // The generator's only node is an extension (generator rows only).
    bool m_bLoneExtension = false;
    // The node cuts its texture into tiles (node rows only).
    bool m_bTiled = false;
    // A branch further up has an active shape control (node rows only).
    bool m_bAncestorShapeControl = false;
};

// Returns whether the row is shown and sets enabled flags on the way. An early return skips the
// rules below it, so for a hidden row the later flags keep their state until another row is asked
// about. A new rule has to go after any broader rule that touches the same rows.
bool ShowBranchRow(const CBranchRowLookup& rows, ZelProperty* pProperty, const SBranchRowContext& context)
{
    const QString strKey = pProperty->GetName();
    const bool bDecorator = rows.Int(CBranchNode::R_DECORATOR_ENABLED) != 0;
    const bool bDroop = rows.Int(CBranchNode::R_SPINE_DROOP_ENABLED) != 0;
    // The style value alone is not enough: it may still be 1 from an earlier edit while droop is
    // off.
    const bool bMatchParent = bDroop && rows.Int(CBranchNode::R_SPINE_STYLE) == 1;

    if (!context.m_bComputesVertexColors && strKey.startsWith(QLatin1String("Vertex Color:")))
        return false;
    if (rows.Is(kaAlwaysHiddenRows))
        return false;
    if (!bDroop && rows.Is(kaDroopRows))
        return false;
    if (!bMatchParent && rows.Is({CBranchNode::R_SPINE_MATCH_PARENT_START, CBranchNode::R_SPINE_MATCH_PARENT_END}))
        return false;

    bool bOrdinaryBranch = false;
    if (bDecorator)
    {
        if (rows.Is({CBranchNode::R_UV_MAPPING_TILING_STYLE}) || rows.Is(kaTilingRows))
            return false;
        // The allowed parts below contain nothing for knockout, so the generator's knockout row
        // has to be let through first.
        if (!context.m_bNodeLevel && strKey.contains(QLatin1String("Generation:Knockout")))
            return true;
        // A decorator shows only these groups; rows that pass still go on to the wind and tiling
        // rules.
        if (!KeyContainsAny(strKey, {"Decorator:", "Materials:Branch", "UV Mapping:", "Lightmap:"}))
            return false;
    }
    else if (bMatchParent)
    {
        // The spine is copied from the parent's, so nothing that shapes a spine applies.
        if (KeyContainsAny(strKey, {"Spine:Length", "Spine:Orientation", "Spine:Shape:", "Spine:Prune:", "Spine:Path:",
                                    "Spine:Noise:Early:", "Spine:Jink:", "Spine:Break:", "Wind:"}))
            return false;
    }
    else
    {
        if (rows.Is({CBranchNode::R_DECORATOR_POSITION, CBranchNode::R_DECORATOR_SCALE,
                     CBranchNode::R_DECORATOR_EXTENSION_STYLE}))
            return false;
        if (context.m_bNodeLevel)
        {
            // These two settings concern an ancestor's shape control, so they stay grey when no
            // ancestor has one.
            rows.Enable({CBranchNode::R_SPINE_LENGTH_SHAPE_SCALE, CBranchNode::R_SPINE_LENGTH_STOP_SHAPE_CONTROL},
                        context.m_bAncestorShapeControl);
        }
        const int nShapeControl = rows.Int(CBranchNode::R_SHAPE_CONTROL_STYLE);
        // Style 0 greys all five rows, style 1 lights them all, and another style such as 2 lights
        // the distribution curve alone.
        rows.Enable({CBranchNode::R_SHAPE_CONTROL_POSITION, CBranchNode::R_SHAPE_CONTROL_SIZE_ABSOLUTE,
                     CBranchNode::R_SHAPE_CONTROL_SIZE_OF_SIZE, CBranchNode::R_SHAPE_CONTROL_DISTRIBUTION_STYLE},
                    nShapeControl == 1);
        rows.Enable({CBranchNode::R_SHAPE_CONTROL_DISTRIBUTION}, nShapeControl != 0);
        if (!context.m_bNodeLevel && rows.Is({CBranchNode::R_SPINE_BREAK_BROKEN}))
            return false;
        // Returning here also leaves the skin type row out of the wind and extension rules.
        if (!context.m_bNodeLevel && rows.Is({CBranchNode::R_SKIN_TYPE}))
            return true;
        const int nSkinType = rows.Int(CBranchNode::R_SKIN_TYPE);
        const bool bSubdivided = nSkinType == 1 || nSkinType == 2;
        // The flag goes on the asked row itself because the group is found by its key, not by a
        // list of records.
        if (strKey.contains(QLatin1String("Subdivision:")))
            pProperty->SetEnabled(bSubdivided);
        if (context.m_bNodeLevel)
        {
            // A subdivided skin meets its parent through the cage, not by welding.
            if (strKey.contains(QLatin1String("Welding:")))
                pProperty->SetEnabled(!bSubdivided);
            // Absolute and relative scale exclude the fractional value. Generator rows get the
            // same rule near the end, since kaURows is lit there as a block.
            const bool bFractional = rows.Int(CBranchNode::R_UV_MAPPING_U_FRACTIONAL_ENABLE) != 0;
            rows.Enable({CBranchNode::R_UV_MAPPING_U_ABSOLUTE, CBranchNode::R_UV_MAPPING_U_RELATIVE}, !bFractional);
            rows.Enable({CBranchNode::R_UV_MAPPING_U_FRACTIONAL_VALUE}, bFractional);
        }
        bOrdinaryBranch = true;
    }

    if (rows.Is(kaOldWindRows))
        return false;
    ZelSysApp* pApp = ZelSysApp::Get();
    // With no application object, 9 matches no named kind and the default branch runs, which
    // leaves the legacy wind rows.
    switch (pApp != nullptr ? pApp->GetActiveWindKind() : 9)
    {
    case knGamesWindKind:
    {
        // Style 1 shows the amount row and style 0 the value row; with another style both are
        // hidden.
        const int nStyle = rows.Int(CBranchNode::R_WIND_GAMES_WEIGHT_STYLE);
        if (rows.Is({CBranchNode::R_WIND_GAMES_WEIGHT_AMOUNT}) && nStyle != 1)
            return false;
        if (rows.Is({CBranchNode::R_WIND_GAMES_WEIGHT_VALUE}) && nStyle != 0)
            return false;
        if (rows.Is(kaVfxWindRows) || rows.Is(kaLegacyWindRows) || rows.Is(kaLumberyardWindRows))
            return false;
        break;
    }
    case knVfxWindKind:
        if (rows.Is(kaGamesWindRows) || rows.Is(kaLegacyWindRows) || rows.Is(kaLumberyardWindRows))
            return false;
        break;
    case knLumberyardWindKind:
        if (rows.Is(kaGamesWindRows) || rows.Is(kaVfxWindRows) || rows.Is(kaLegacyWindRows))
            return false;
        break;
    default:
        if (rows.Is(kaGamesWindRows) || rows.Is(kaVfxWindRows) || rows.Is(kaLumberyardWindRows))
            return false;
        break;
    }

    rows.Enable({CBranchNode::R_SEGMENTS_FEATURES_MESH_LOD_OFFSET},
                rows.Int(CBranchNode::R_SEGMENTS_FEATURES_MESH_ENABLED) != 0);
    if (context.m_bNodeLevel)
    {
        // Node rows finish here and follow the tiles the node really has; the style rules below
        // are for generator rows.
        rows.Enable(kaTilingRows, context.m_bTiled);
        return true;
    }
    const int nTilingStyle = rows.Int(CBranchNode::R_UV_MAPPING_TILING_STYLE);
    rows.Enable(kaTilingRows, nTilingStyle != 0);
    // Patch rows are recognized by their type, as they have no single record. They are of use only
    // with a tiling style.
    if (nTilingStyle == 0 && dynamic_cast<CUvPatchProperty*>(pProperty) != nullptr)
        return false;

    if (context.m_bLoneExtension)
    {
        // A lone extension continues its parent's skin: its texture follows the parent's unless
        // the extension style takes it over.
        if (strKey.contains(QLatin1String("Materials:Branch")))
            return false;
        // 0 greys the U, V and tiling style rows, 2 lights the V rows and the tiling style, and 1
        // or 3 light the U rows as well.
        const int nOverride = rows.Int(CBranchNode::R_UV_MAPPING_V_OVERRIDE_V_COORDS_FOR_EXTENSIONS);
        rows.Enable(kaURows, nOverride == 1 || nOverride == 3);
        rows.Enable(kaVRows, nOverride > 0);
        rows.Enable({CBranchNode::R_UV_MAPPING_TILING_STYLE}, nOverride > 0);
        return true;
    }
    // The blocks are lit first and the narrower rules then grey some of their rows. This also
    // undoes what the lone extension rules left on the rows.
    rows.Enable(kaURows, true);
    rows.Enable(kaVRows, true);
    rows.Enable({CBranchNode::R_UV_MAPPING_V_SKEW_CORRECTION, CBranchNode::R_UV_MAPPING_TILING_STYLE}, true);
    // Tiling style 2 greys scale, offset, pinch and skew correction, while the V style and anchor
    // stay lit.
    rows.Enable({CBranchNode::R_UV_MAPPING_V_SCALE, CBranchNode::R_UV_MAPPING_V_OFFSET, CBranchNode::R_UV_MAPPING_V_PINCH,
                 CBranchNode::R_UV_MAPPING_V_SKEW_CORRECTION},
                nTilingStyle != 2);
    if (bOrdinaryBranch)
    {
        // Decorators and branches that match their parent skip this, so their U rows keep the
        // state the block gave them.
        const bool bFractional = rows.Int(CBranchNode::R_UV_MAPPING_U_FRACTIONAL_ENABLE) != 0;
        rows.Enable({CBranchNode::R_UV_MAPPING_U_ABSOLUTE, CBranchNode::R_UV_MAPPING_U_RELATIVE}, !bFractional);
        rows.Enable({CBranchNode::R_UV_MAPPING_U_FRACTIONAL_VALUE}, bFractional);
    }
    return true;
}

bool IsUnderAncestorShapeControl(const CNode& node)
{
    // The walk starts at the parent, so the node's own shape control does not count. Ancestors
    // that are not branches are passed over without ending the search.
    for (const CNode* pAncestor = node.GetParentNode(); pAncestor != nullptr; pAncestor = pAncestor->GetParentNode())
    {
        const auto* pBranch = dynamic_cast<const CBranchNode*>(pAncestor);
        if (pBranch != nullptr && pBranch->IsShapeControlActive())
            return true;
    }
    return false;
}
} // namespace

bool CBranchNode::IsDecoratorEnabled(const PropertyList* pGeneratorProperties)
{
    // No row is asked about, so null is passed for the property; Int never looks at it. A null
    // list reads as not a decorator.
    return CBranchRowLookup(nullptr, pGeneratorProperties).Int(R_DECORATOR_ENABLED) != 0;
}

bool CBranchNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties,
                                    bool /*bHandDrawn*/, bool bComputesVertexColors) const
{
    if (pProperty == nullptr)
        return true;
    SBranchRowContext context;
    context.m_bComputesVertexColors = bComputesVertexColors;
    // The size is tested before front() is called, as an empty node list has no first element.
    context.m_bLoneExtension = m_pGenerator != nullptr && m_pGenerator->GetNodes().size() == 1 &&
                               m_pGenerator->GetNodes().front() == this && TestState(NS_EXTENSION);
    return ShowBranchRow(CBranchRowLookup(pProperty, pGeneratorProperties), pProperty, context);
}

bool CBranchNode::IsPropertyShown(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return true;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    SBranchRowContext context;
    context.m_bNodeLevel = true;
    // Without a model the vertex color rows stay visible.
    context.m_bComputesVertexColors = pModel == nullptr || pModel->IsComputingVertexColors();
    context.m_bTiled = m_pUvTileState != nullptr;
    context.m_bAncestorShapeControl = IsUnderAncestorShapeControl(*this);
    return ShowBranchRow(CBranchRowLookup(pProperty, *this), pProperty, context);
}

bool CBranchNode::IsRandomSeedProperty(ZelProperty* pProperty)
{
    const CBranchRowLookup rows(pProperty, *this);
    // Rows are compared by pointer with the node's own, so the answer is false until the node has
    // them.
    return pProperty != nullptr &&
           rows.Is({R_SPINE_NOISE_SEED, R_SPINE_BREAK_SEED, R_DISPLACEMENT_SEED, R_DISPLACEMENT_FLARES_SEED});
}
