/*
 * Builds the window's settings from one constant table and carries their changes into the model
 * and the views. CreateSettings turns each row into a property and stores it in m_apSettings under
 * the row's index; the other methods reach properties through that array, so it has to run before
 * them. Update then looks at which settings have changed and passes their values on, while the two
 * push buttons take their own path through IsActionProperty and OnPropertyAction. The same table
 * supplies the values for a reset, and a separate list of names decides what the property bar
 * shows.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "assets/CFbxSceneLoaderAPI.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"

#include <QStringList>

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Real settings receive this limit as it is. For integer settings it lies far outside the 32-bit
// range, so CreateSettings cuts it to 2147483647 or its negative.
constexpr double kdNoBound = FLT_MAX;
// Lower limit for sizes, scales and spacings that must stay above zero. Added to 0.1 it also sets
// the lowest manual far plane to 0.1001, just beyond the default near plane of 0.1.
constexpr double kdSmallest = 0.0001;

// The window's saved settings; the two push buttons are never written.
constexpr int knSaved = 1;

// Picks the list of names an integer setting offers. A new entry needs a case in ChoiceNames,
// otherwise its setting gets no enumeration.
enum EChoices
{
    // For settings without named choices; ChoiceNames answers it with an empty list.
    CH_NONE,
    CH_LAYOUT,
    CH_SHOW_LABELS,
    CH_GRID_STYLE,
    CH_BACKGROUND_STYLE,
    CH_INITIALIZE,
    CH_TRANSPARENCY,
    CH_ANISOTROPIC,
    CH_ICONS,
    CH_MANIPULATOR_MODE,
    CH_COORDINATES,
    CH_CAPTURE_STYLE
};

// The integer setting holds the position of a name, counted from zero. The order is therefore part
// of the meaning: a name inserted in the middle would shift what the later numbers stand for, in
// the defaults as well as in saved values.
QStringList ChoiceNames(int nChoices)
{
    switch (nChoices)
    {
    case CH_LAYOUT: return {"One", "Four", "Two (over under)", "Two (side by side)"};
    // The default of 1 selects the second name, so labels show only when multiple viewports are
    // visible.
    case CH_SHOW_LABELS: return {"Always", "Only when multiple viewports are visible", "Never"};
    case CH_GRID_STYLE: return {"Lines", "Points", "Crosshairs"};
    case CH_BACKGROUND_STYLE:
        return {"Ambient light", "Solid color", "Full frame image", "Letterboxed image", "Stretched image",
                "Spherical panorama"};
    case CH_INITIALIZE: return {"Common render states", "No render states"};
    case CH_TRANSPARENCY:
        return {"Best available (A2C if possible)", "Alpha test only", "Blending only", "Alpha test and blending",
                "None"};
    // The position is handed to the model as the texture filter level. The default of 4 is the
    // last name, x16.
    case CH_ANISOTROPIC: return {"None", "x2", "x4", "x8", "x16"};
    case CH_ICONS: return {"None", "Selected only", "All"};
    // The default of 1 starts the manipulator in Translate.
    case CH_MANIPULATOR_MODE: return {"None", "Translate", "Rotate", "Scale"};
    case CH_COORDINATES: return {"Global", "Parent", "Local"};
    case CH_CAPTURE_STYLE: return {"Disabled", "Interactive", "Sequence render"};
    // CH_NONE ends here too, and the empty list tells CreateSettings to leave the property a plain
    // value.
    default: return {};
    }
}

// One row of the settings table. The type decides which members count: limits are read only for
// PT_INTEGER and PT_REAL, so the zeros in other rows are placeholders and not a range.
struct SSetting
{
    // Slot in m_apSettings. Groups such as the shader constants use a base index plus 0 to 3, so
    // their rows must stay on consecutive indices.
    int m_nIndex;
    // Full name of the property, with groups separated by colons. IsPropertyShown compares this
    // text exactly, so a renamed key must be renamed in kapShownSettings as well.
    const char* m_pKey;
    int m_nType;
    // One double serves all types: for booleans anything but zero is true, and a 32-bit colour
    // word fits without loss. Filename and display object rows do not use it.
    double m_dDefault; // packed word for colours
    double m_dMinimum;
    double m_dMaximum;
    int m_nChoices;
    // Such a property is created disabled. In the table this applies to the hover values.
    bool m_bReadOnly;
};

using W = CTreeWindow;
// A packed colour word is never negative, so -1 cannot be mistaken for a real colour. ApplyDefault
// compares against it and sets the label colour from floats.
constexpr double kdLabelColorMarker = -1.0; // set from four floats

// Creation order is the order in the container and in the saved file.
constexpr SSetting kaSettings[] = {
    {W::VS_LAYOUT, "Viewport:Layout", PT_INTEGER, 0, -kdNoBound, kdNoBound, CH_LAYOUT, false},
    {W::VS_CAMERA_FBX_FILE, "Viewport:Camera FBX file", PT_FILENAME, 0, 0, 0, CH_NONE, false},
    {W::VS_GRID_LINES_COLOR, "Viewport:Grid lines color", PT_COLOR, double(0x1c000000u), 0, 0, CH_NONE, false},
    {W::VS_LABEL_COLOR, "Viewport:Label color", PT_COLOR, kdLabelColorMarker, 0, 0, CH_NONE, false},
    {W::VS_SHOW_LABELS, "Viewport:Show labels", PT_INTEGER, 1, -kdNoBound, kdNoBound, CH_SHOW_LABELS, false},
    {W::VS_SHOW_OVERLAY, "Viewport:Show overlay", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_REPORT_VERTICES, "Viewport:Report vertices", PT_BOOLEAN, 0, 0, 0, CH_NONE, false},
    {W::VS_SHOW_LIGHT, "Viewport:Show light", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_SHOW_HEIGHT, "Viewport:Show height", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_SHOW_AXIS_INDICATOR, "Viewport:Show axis indicator", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_SHOW_GROUND, "Viewport:Show ground", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_SHOW_GRID, "Viewport:Show grid", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_GRID_LINE_STYLE, "Viewport:Grid:Line style", PT_INTEGER, 0, -kdNoBound, kdNoBound, CH_GRID_STYLE, false},
    {W::VS_TRANSLATION_SNAP, "Viewport:Grid:Translation snap enabled", PT_BOOLEAN, 0, 0, 0, CH_NONE, false},
    {W::VS_TRANSLATION_SNAP_SPACING, "Viewport:Grid:Translation snap spacing", PT_REAL, 1.0, kdSmallest, kdNoBound,
     CH_NONE, false},
    {W::VS_GRID_SPACING, "Viewport:Grid spacing", PT_INTEGER, 10, 1, 0x3fffffff, CH_NONE, false},
    {W::VS_ROTATION_SNAP, "Viewport:Grid:Rotation snap enabled", PT_BOOLEAN, 0, 0, 0, CH_NONE, false},
    {W::VS_ROTATION_SNAP_UNITS, "Viewport:Grid:Rotation snap units", PT_REAL, 5.0, kdSmallest, kdNoBound, CH_NONE,
     false},
    {W::VS_SCALE_SNAP, "Viewport:Grid:Scale snap enabled", PT_BOOLEAN, 0, 0, 0, CH_NONE, false},
    {W::VS_SCALE_SNAP_UNITS, "Viewport:Grid:Scale snap units", PT_REAL, 0.1, kdSmallest, kdNoBound, CH_NONE, false},
    {W::VS_GRID_ALL_VIEWS, "Viewport:Grid:Apply changes to all projections", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_RESET_TO_DEFAULTS, "Viewport:Reset to defaults", PT_BOOLEAN, 0, 0, 0, CH_NONE, false},
    {W::VS_LIGHTMAP_VIEW, "Viewport:Lightmap view %", PT_REAL, 0.3, 0, 1, CH_NONE, false},
    {W::VS_BACKGROUND_STYLE, "Viewport:Background:Style", PT_INTEGER, 0, -kdNoBound, kdNoBound, CH_BACKGROUND_STYLE,
     false},
    {W::VS_BACKGROUND_COLOR, "Viewport:Background:Color", PT_COLOR, double(0xff8e7e6fu), 0, 0, CH_NONE, false},
    {W::VS_BACKGROUND_IMAGE, "Viewport:Background:Image", PT_FILENAME, 0, 0, 0, CH_NONE, false},
    {W::VS_PANORAMA_BRIGHTNESS, "Viewport:Background:Panorama Adjustments:Brightness", PT_REAL, 0, -1, 1, CH_NONE,
     false},
    {W::VS_PANORAMA_CONTRAST, "Viewport:Background:Panorama Adjustments:Contrast", PT_REAL, 0, -1, 1, CH_NONE, false},
    {W::VS_PANORAMA_ROTATION, "Viewport:Background:Panorama Adjustments:Rotation", PT_REAL, 0, -kdNoBound, kdNoBound,
     CH_NONE, false},
    {W::VS_FRUSTUM_CULLING, "General Rendering:Frustum culling", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_LEVEL_OF_DETAIL, "General Rendering:Level of detail", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_INITIALIZE, "General Rendering:Initialize", PT_INTEGER, 0, -kdNoBound, kdNoBound, CH_INITIALIZE, false},
    {W::VS_LIGHTING, "General Rendering:Render States:Lighting", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_TRANSPARENCY, "General Rendering:Transparency", PT_INTEGER, 0, -kdNoBound, kdNoBound, CH_TRANSPARENCY,
     false},
    {W::VS_ALPHA_TEST_VALUE, "General Rendering:Alpha test value", PT_REAL, 0.333, -kdNoBound, kdNoBound, CH_NONE,
     false},
    {W::VS_ANISOTROPIC, "General Rendering:Anisotropic filtering", PT_INTEGER, 4, -kdNoBound, kdNoBound,
     CH_ANISOTROPIC, false},
    {W::VS_CONSERVE_GPU_MEMORY, "General Rendering:Conserve graphics card memory", PT_BOOLEAN, 0, 0, 0, CH_NONE,
     false},
    {W::VS_WIREFRAME, "General Rendering:Render States:Wireframe", PT_BOOLEAN, 0, 0, 0, CH_NONE, false},
    {W::VS_TEXTURE_MAPPING, "General Rendering:Render States:Texture mapping", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_BACKFACE_CULLING, "General Rendering:Render States:Backface culling", PT_BOOLEAN, 0, 0, 0, CH_NONE, false},
    {W::VS_LINE_WIDTH, "General Rendering:Render States:Line width", PT_REAL, 1.0, kdSmallest, kdNoBound, CH_NONE,
     false},
    {W::VS_LINE_SMOOTH, "General Rendering:Render States:Line smooth", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_POINT_SIZE, "General Rendering:Render States:Point size", PT_REAL, 3.0, kdSmallest, kdNoBound, CH_NONE,
     false},
    {W::VS_POINT_SMOOTH, "General Rendering:Render States:Point smooth", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_ALPHA_TEST, "General Rendering:Render States:Alpha test", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_BLENDING, "General Rendering:Render States:Blending", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_3D_ICONS, "General Rendering:3D icons", PT_INTEGER, 2, -kdNoBound, kdNoBound, CH_ICONS, false},
    {W::VS_3D_ICON_SCALE, "General Rendering:3D icon scale", PT_REAL, 2.0, kdSmallest, kdNoBound, CH_NONE, false},
    {W::VS_NORMALS_SCALE, "General Rendering:Normals scale", PT_REAL, 1.0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_MANIPULATOR_MODE, "Manipulator:Mode", PT_INTEGER, 1, -kdNoBound, kdNoBound, CH_MANIPULATOR_MODE, false},
    {W::VS_MANIPULATOR_COORDINATES, "Manipulator:Coordinate system", PT_INTEGER, 0, -kdNoBound, kdNoBound,
     CH_COORDINATES, false},
    {W::VS_MANIPULATOR_SHOW_TEXT, "Manipulator:Show text", PT_BOOLEAN, 0, 0, 0, CH_NONE, false},
    {W::VS_MANIPULATOR_SMOOTH_LINES, "Manipulator:Smooth lines", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_MANIPULATOR_SIZE_SCALE, "Manipulator:Size scale", PT_REAL, 1.0, 0.05, kdNoBound, CH_NONE, false},
    {W::VS_AUTOMATIC_CLIPPING, "Frustum:Automatic clipping planes", PT_BOOLEAN, 1, 0, 0, CH_NONE, false},
    {W::VS_UPDATE_PLANES_NOW, "Frustum:Update automatic planes now", PT_BOOLEAN, 0, 0, 0, CH_NONE, false},
    {W::VS_NEAR_SCALE, "Frustum:Near clipping plane scale", PT_REAL, 1.0, kdSmallest, kdNoBound, CH_NONE, false},
    {W::VS_FAR_SCALE, "Frustum:Far clipping plane scale", PT_REAL, 1.0, kdSmallest, kdNoBound, CH_NONE, false},
    {W::VS_MANUAL_NEAR, "Frustum:Manual near clipping plane", PT_REAL, 0.1, kdSmallest, kdNoBound, CH_NONE, false},
    {W::VS_MANUAL_FAR, "Frustum:Manual far clipping plane", PT_REAL, 100.0, 0.1 + kdSmallest, kdNoBound, CH_NONE,
     false},
    {W::VS_FOG_START, "Frustum:Fog start", PT_REAL, 0.5, -1, 1, CH_NONE, false},
    {W::VS_FOG_EXPONENT, "Frustum:Fog exponent", PT_REAL, 1.0, 0, kdNoBound, CH_NONE, false},
    {W::VS_HOVER_OBJECT, "Hover:Object", PT_DISPLAY_OBJECT, 0, 0, 0, CH_NONE, true},
    {W::VS_HOVER_X, "Hover:X", PT_INTEGER, 0, -kdNoBound, kdNoBound, CH_NONE, true},
    {W::VS_HOVER_Y, "Hover:Y", PT_INTEGER, 0, -kdNoBound, kdNoBound, CH_NONE, true},
    {W::VS_HOVER_X_PERCENT, "Hover:X percent", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, true},
    {W::VS_HOVER_Y_PERCENT, "Hover:Y percent", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, true},
    {W::VS_SAFE_FRAME_SHOW, "Screenshot Safe Frame:Show", PT_BOOLEAN, 0, 0, 0, CH_NONE, false},
    {W::VS_SAFE_FRAME_WIDTH, "Screenshot Safe Frame:Width", PT_INTEGER, 1024, 16, 4096, CH_NONE, false},
    {W::VS_SAFE_FRAME_HEIGHT, "Screenshot Safe Frame:Height", PT_INTEGER, 1024, 16, 4096, CH_NONE, false},
    {W::VS_PRINT_SCENE_GRAPH, "Miscellaneous:Print scene graph", PT_BOOLEAN, 0, 0, 0, CH_NONE, false},
    {W::VS_ZOOM_SELECTED_BIAS, "Miscellaneous:Zoom selected bias", PT_REAL, 1.0, kdSmallest, kdNoBound, CH_NONE,
     false},
    {W::VS_CHECK_GL_ERRORS, "Miscellaneous:Check for OpenGL errors on each object", PT_BOOLEAN, 0, 0, 0, CH_NONE,
     false},
    {W::VS_ASSIST_ENABLED, "Screenshot Assist:Enabled", PT_BOOLEAN, 0, 0, 0, CH_NONE, false},
    {W::VS_ASSIST_SEED, "Screenshot Assist:Seed", PT_INTEGER, 42, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_ASSIST_VARIATIONS + 0, "Screenshot Assist:Variations:Hue", PT_REAL, 0, -1, 1, CH_NONE, false},
    {W::VS_ASSIST_VARIATIONS + 1, "Screenshot Assist:Variations:Saturation", PT_REAL, 0, -1, 1, CH_NONE, false},
    {W::VS_ASSIST_VARIATIONS + 2, "Screenshot Assist:Variations:Value", PT_REAL, 0, -1, 1, CH_NONE, false},
    {W::VS_ASSIST_VARIATIONS + 3, "Screenshot Assist:Variations:Chance", PT_REAL, 1.0, 0, 1, CH_NONE, false},
    {W::VS_ASSIST_BOOSTS + 0, "Screenshot Assist:Boosts:Hue", PT_REAL, 0, -1, 1, CH_NONE, false},
    {W::VS_ASSIST_BOOSTS + 1, "Screenshot Assist:Boosts:Saturation", PT_REAL, 0, -1, 1, CH_NONE, false},
    {W::VS_ASSIST_BOOSTS + 2, "Screenshot Assist:Boosts:Value", PT_REAL, 0, -1, 1, CH_NONE, false},
    {W::VS_ASSIST_BOOSTS + 3, "Screenshot Assist:Boosts:Normal", PT_REAL, 0, -1, 1, CH_NONE, false},
    {W::VS_USER_CONSTANT_1 + 0, "User Shader Constant 1:X", PT_REAL, 1.0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_USER_CONSTANT_1 + 1, "User Shader Constant 1:Y", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_USER_CONSTANT_1 + 2, "User Shader Constant 1:Z", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_USER_CONSTANT_1 + 3, "User Shader Constant 1:W", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_USER_CONSTANT_2 + 0, "User Shader Constant 2:X", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_USER_CONSTANT_2 + 1, "User Shader Constant 2:Y", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_USER_CONSTANT_2 + 2, "User Shader Constant 2:Z", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_USER_CONSTANT_2 + 3, "User Shader Constant 2:W", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_SEQUENCE_CAMERA + 0, "Sequence Camera:Left X", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_SEQUENCE_CAMERA + 1, "Sequence Camera:Left Y", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_SEQUENCE_CAMERA + 2, "Sequence Camera:Right X", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_SEQUENCE_CAMERA + 3, "Sequence Camera:Right Y", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_CAPTURE_STYLE, "Capture Camera:Style", PT_INTEGER, 0, -kdNoBound, kdNoBound, CH_CAPTURE_STYLE, false},
    {W::VS_CAPTURE_CAMERA + 0, "Capture Camera:Left X", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_CAPTURE_CAMERA + 1, "Capture Camera:Left Y", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_CAPTURE_CAMERA + 2, "Capture Camera:Middle X", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_CAPTURE_CAMERA + 3, "Capture Camera:Middle Y", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_CAPTURE_LIGHT_AZIMUTH, "Capture Camera:Light azimuth", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_CAPTURE_LIGHT_PITCH, "Capture Camera:Light pitch", PT_REAL, 0, -kdNoBound, kdNoBound, CH_NONE, false},
    {W::VS_FORCE_DEBUG, "Force debug:Enabled", PT_BOOLEAN, 0, 0, 0, CH_NONE, false},
};
// This compares the number of rows with the number of indices and does not look at the indices
// themselves. A new row needs its own unused index, since CreateSettings would let a second row
// with the same index overwrite the first one's slot.
static_assert(sizeof(kaSettings) / sizeof(kaSettings[0]) == CTreeWindow::VS_COUNT - 6,
              "every index but 8 to 13 names one setting");

// The settings the window's own filter lets into the property bar.
const char* const kapShownSettings[] = {
    "General Rendering:3D icon scale",
    "General Rendering:Normals scale",
    "General Rendering:Anisotropic filtering",
    "Manipulator:Mode",
    "Manipulator:Coordinate system",
    "Manipulator:Size scale",
    "Viewport:Layout",
    "Viewport:Background:Color",
    "Viewport:Grid lines color",
    "Viewport:Grid spacing",
    "User Shader Constant 1:X",
    "User Shader Constant 1:Y",
    "User Shader Constant 1:Z",
    "User Shader Constant 1:W",
    "Viewport:Background:Image",
    "Viewport:Background:Style",
    "Screenshot Safe Frame:Show",
    "Screenshot Safe Frame:Width",
    "Screenshot Safe Frame:Height",
    "Viewport:Lightmap view %",
    "Viewport:Background:Panorama Adjustments:Brightness",
    "Viewport:Background:Panorama Adjustments:Contrast",
    "Viewport:Background:Panorama Adjustments:Rotation",
};

// Shared by CreateSettings and ResetSettingsToDefaults, so a first start and a reset give the same
// values. The property must not be null; both callers check that.
void ApplyDefault(ZelProperty* pProperty, const SSetting& setting)
{
    switch (setting.m_nType)
    {
    case PT_BOOLEAN:
        pProperty->SetBool(setting.m_dDefault != 0.0);
        break;
    case PT_INTEGER:
        pProperty->SetInt(qint32(setting.m_dDefault));
        break;
    case PT_REAL:
        pProperty->SetReal(setting.m_dDefault);
        break;
    case PT_COLOR:
        // The exact comparison of doubles is sound here because the marker is copied from the
        // constant and never computed.
        if (setting.m_dDefault == kdLabelColorMarker)
            pProperty->SetColor(1.0f, 1.0f, 1.0f, 0.35f);
        else
            pProperty->SetRawValue(qint32(std::uint32_t(setting.m_dDefault)));
        break;
    // Filenames and display objects keep whatever value they were created with.
    default:
        break;
    }
}
} // namespace

// Fills m_apSettings in table order. The array must already have a slot for each index, because
// the assignment does not make it grow.
void CTreeWindow::CreateSettings()
{
    for (const SSetting& setting : kaSettings)
    {
        // Push buttons are created without the saved flag. IsActionProperty and OnPropertyAction
        // name the same two settings, so another button has to be added in all three places.
        const bool bAction = setting.m_nIndex == VS_RESET_TO_DEFAULTS || setting.m_nIndex == VS_UPDATE_PLANES_NOW;
        ZelProperty* pProperty =
            CreateProperty(QString::fromLatin1(setting.m_pKey), setting.m_nType, bAction ? 0 : knSaved);
        // The slot is written even when no property was created, so that GetSetting answers null
        // for it.
        m_apSettings[size_t(setting.m_nIndex)] = pProperty;
        if (pProperty == nullptr)
            continue;
        // The limits are cut before the conversion because a double outside the 32-bit range
        // cannot be converted to an integer. Layout with its limits of plus and minus FLT_MAX ends
        // up with -2147483647 to 2147483647, while grid spacing keeps 1 to 0x3fffffff.
        if (setting.m_nType == PT_INTEGER)
            pProperty->SetClamp(qint32(setting.m_dMinimum < -2147483647.0 ? -2147483647 : setting.m_dMinimum),
                                qint32(setting.m_dMaximum > 2147483647.0 ? 2147483647 : setting.m_dMaximum));
        else if (setting.m_nType == PT_REAL)
            pProperty->SetClamp(setting.m_dMinimum, setting.m_dMaximum);
        const QStringList astrNames = ChoiceNames(setting.m_nChoices);
        if (!astrNames.isEmpty())
            pProperty->SetEnumeration(astrNames, {});
        // Limits and names are set before the default, so the value arrives at a property that is
        // already fully described.
        ApplyDefault(pProperty, setting);
        if (setting.m_bReadOnly)
            pProperty->SetEnabled(false);
    }
    // The defaults are in place only after the loop, and the editable states depend on one of
    // them.
    UpdateEditableStates();
}

// An index below zero or past the end gives null, as does a slot without a property, so callers
// have to check the result.
ZelProperty* CTreeWindow::GetSetting(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(m_apSettings.size()) ? m_apSettings[size_t(nIndex)] : nullptr;
}

// A missing setting counts as unchanged, which lets Update test an index without looking at the
// pointer first.
bool CTreeWindow::IsSettingChanged(int nIndex) const
{
    const ZelProperty* pProperty = GetSetting(nIndex);
    return pProperty != nullptr && pProperty->IsChanged();
}

// Automatic and manual clipping exclude each other. With automatic clipping on, as by default, the
// two scales and the update button can be edited and the manual planes are locked; switching it
// off reverses this. The settings used here are not checked for null, so they must have been
// created.
void CTreeWindow::UpdateEditableStates()
{
    const bool bAutomatic = m_apSettings[VS_AUTOMATIC_CLIPPING]->GetValue().GetWord() != 0;
    m_apSettings[VS_UPDATE_PLANES_NOW]->SetEnabled(bAutomatic);
    m_apSettings[VS_NEAR_SCALE]->SetEnabled(bAutomatic);
    m_apSettings[VS_FAR_SCALE]->SetEnabled(bAutomatic);
    m_apSettings[VS_MANUAL_NEAR]->SetEnabled(!bAutomatic);
    m_apSettings[VS_MANUAL_FAR]->SetEnabled(!bAutomatic);
}

// Most blocks act only when their own setting has changed, because a recompute or a shader reload
// is costly. The editable states, the texture filter level and the final redraw are refreshed on
// each call.
void CTreeWindow::Update()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeModel& model = GetModel();

    // Steps that reach the views, the grid and the transform gizmo run in the display-system part.
    ApplyDisplaySettings();

    // Shader constants the render modes read.
    for (int i = 0; i < 8; ++i)
    {
        // The two groups of four need not follow each other in the index range. For i = 5 the base
        // is VS_USER_CONSTANT_2 - 4, which gives VS_USER_CONSTANT_2 + 1, the Y of the second
        // constant, while the model receives it as number 5.
        const int nIndex = (i < 4 ? VS_USER_CONSTANT_1 : VS_USER_CONSTANT_2 - 4) + i;
        if (IsSettingChanged(nIndex))
            model.SetUserShaderConstant(i, m_apSettings[size_t(nIndex)]->GetValue().GetFloat());
    }

    // Without a start node there is no tree to recompute, so the request is left out.
    if (IsSettingChanged(VS_CONSERVE_GPU_MEMORY) && model.GetStartNode() != nullptr)
    {
        model.RequestFullRecompute();
        if (pApp != nullptr)
            pApp->RequestRedraw();
    }

    // Only switching the assist on or off reloads the shaders here; its seed, variations and
    // boosts do not.
    if (IsSettingChanged(VS_ASSIST_ENABLED))
    {
        model.RequestShaderReload();
        if (pApp != nullptr)
            pApp->RequestRedraw();
    }

    // The vertex report can be edited only while the overlay is shown. Its value is kept, so it
    // applies again when the overlay returns.
    if (IsSettingChanged(VS_SHOW_OVERLAY))
        m_apSettings[VS_REPORT_VERTICES]->SetEnabled(m_apSettings[VS_SHOW_OVERLAY]->GetValue().GetWord() != 0);

    if (IsSettingChanged(VS_CAMERA_FBX_FILE))
        ApplyCameraFbxFile();

    if (IsSettingChanged(VS_FORCE_DEBUG))
        model.SetForceDebug(m_apSettings[VS_FORCE_DEBUG]->GetValue().GetWord() != 0);

    UpdateEditableStates();

    // The enumeration keeps the level inside its five names.
    model.SetTextureFilterLevel(m_apSettings[VS_ANISOTROPIC]->GetInt());
    // The application object may be absent, so each use of it here is guarded.
    if (pApp != nullptr)
        pApp->RequestRedraw();
}

// Without a loaded camera scene the frame is ignored and no redraw is requested.
void CTreeWindow::SetFbxSceneLoaderTime(int nFrame)
{
    if (m_pCameraFbxScene == nullptr)
        return;
    m_pCameraFbxScene->SetCurrentTime(nFrame);
    RequestRedraw();
}

// Leaves either a fully loaded scene or none. The old scene is dropped first, so an empty path or
// a file that fails to load does not keep the previous camera alive.
void CTreeWindow::ApplyCameraFbxFile()
{
    // A new file replaces the window's scene; its first camera names the view it would drive.
    m_pCameraFbxScene.reset();
    const QString strPath = m_apSettings[VS_CAMERA_FBX_FILE]->GetString();
    if (!strPath.isEmpty())
    {
        // The loader takes a standard string, so the path is handed over as UTF-8, which keeps
        // characters outside ASCII.
        m_pCameraFbxScene = CFbxSceneLoaderAPI::Make(strPath.toUtf8().toStdString());
        // The order matters: the pointer is tested first, then that the file is open, and only
        // then is it loaded. A failure at any of the three ends in the reset below.
        if (m_pCameraFbxScene && m_pCameraFbxScene->IsOpen() && m_pCameraFbxScene->LoadFile())
        {
            const std::vector<std::string> astrCameras = m_pCameraFbxScene->GetCameraNames();
            // A file without cameras still counts as loaded. It stays as the window's scene, but
            // the projection is not changed.
            if (!astrCameras.empty())
            {
                m_pCameraFbxScene->SetCurrentCamera(astrCameras.front());
                m_display.SetProjection(6, nullptr, QString::fromStdString(astrCameras.front()));
            }
            // Stack 0 exists only if the count is above zero, so a file without animation skips
            // the selection.
            if (m_pCameraFbxScene->GetAnimStackCount() > 0)
                m_pCameraFbxScene->SetCurrentAnimStack(0);
        }
        else
            m_pCameraFbxScene.reset();
    }
    // Runs on every path, including an empty or failed file, so the timeline also learns that a
    // scene is gone.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RefreshTimeline();
}

bool CTreeWindow::IsActionProperty(ZelProperty* pProperty)
{
    // The null test is more than a guard: GetSetting can return null for a button that was not
    // created, and a null property would then compare equal to it.
    return pProperty != nullptr &&
           (pProperty == GetSetting(VS_UPDATE_PLANES_NOW) || pProperty == GetSetting(VS_RESET_TO_DEFAULTS));
}

// Carries out the two push buttons; any other property passes through without effect.
void CTreeWindow::OnPropertyAction(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return;
    if (pProperty == GetSetting(VS_UPDATE_PLANES_NOW))
    {
        // The planes are brought up to date before the redraw is requested, so the next picture
        // already uses them.
        UpdateClipPlanes();
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestRedraw();
    }
    else if (pProperty == GetSetting(VS_RESET_TO_DEFAULTS))
    {
        ResetSettingsToDefaults();
    }
}

// Takes the values from kaSettings and not from a second list, so a default changed in the table
// also changes the reset. It writes only the properties; handing their values on is left to
// Update.
void CTreeWindow::ResetSettingsToDefaults()
{
    // Sixteen view settings in this order; layout, background style and image, rendering,
    // manipulator, frustum and capture settings are left as they are.
    static constexpr int kanReset[] = {VS_BACKGROUND_COLOR,
                                       VS_GRID_LINES_COLOR,
                                       VS_LABEL_COLOR,
                                       VS_SHOW_LABELS,
                                       VS_SHOW_GRID,
                                       VS_GRID_LINE_STYLE,
                                       VS_TRANSLATION_SNAP,
                                       VS_TRANSLATION_SNAP_SPACING,
                                       VS_GRID_SPACING,
                                       VS_ROTATION_SNAP,
                                       VS_ROTATION_SNAP_UNITS,
                                       VS_SCALE_SNAP,
                                       VS_SCALE_SNAP_UNITS,
                                       VS_GRID_ALL_VIEWS,
                                       VS_SHOW_LIGHT,
                                       VS_SHOW_OVERLAY};
    for (const int nIndex : kanReset)
    {
        // The table is ordered for display and saving, not by index, so the row has to be searched
        // for. Its size makes this negligible for a single click.
        for (const SSetting& setting : kaSettings)
        {
            if (setting.m_nIndex == nIndex && m_apSettings[size_t(nIndex)] != nullptr)
                ApplyDefault(m_apSettings[size_t(nIndex)], setting);
        }
    }
}

// A name passes only if it avoids the three excluded words and also stands in kapShownSettings.
bool CTreeWindow::IsPropertyShown(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    const QString& strKey = pProperty->GetName();
    // These words are matched anywhere in the name, so General Rendering:Frustum culling is
    // rejected along with the Frustum group. Adding such a name to the shown list would have no
    // effect while this test comes first.
    if (strKey.contains(QLatin1String("Frustum")) || strKey.contains(QLatin1String("Miscellaneous")) ||
        strKey.contains(QLatin1String("Screenshot Assist")))
        return false;
    for (const char* pShown : kapShownSettings)
    {
        // The whole name must match. Viewport:Grid spacing is listed and shown, whereas
        // Viewport:Show grid passes the word test but is hidden here.
        if (strKey == QLatin1String(pShown))
            return true;
    }
    return false;
}

// Answers false as long as the setting does not exist, so it can be asked before CreateSettings
// has run. It reads the current value and does not depend on whether the setting has just changed.
bool CTreeWindow::IsConservingGpuMemory()
{
    return m_apSettings.size() > 63 && m_apSettings[VS_CONSERVE_GPU_MEMORY] != nullptr &&
           m_apSettings[VS_CONSERVE_GPU_MEMORY]->GetBool();
}
