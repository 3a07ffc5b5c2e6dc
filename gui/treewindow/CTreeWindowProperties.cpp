/*
 * Supplies what the property interface shows for this window: the toolbar groups, a descriptive
 * text for many of the settings, and the file filter for choosing a background image. Descriptions
 * come from a fixed table searched by property name, and names it lacks are passed on to
 * CTreeDocument. The functions share no changing state and need no order of calls.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/ZelImage.h"
#include "framework/ZelProperty.h"

namespace
{
// Pairs a property's full name with its text. Both point to string literals, which live as long as
// the program, so nothing has to be freed.
struct SDescription
{
    const char* m_pKey;
    const char* m_pText;
};

// The keys must equal the property names letter for letter, including case, spaces and the parts
// between colons. Renaming a property without changing its key here gives no error: the lookup
// just misses and the text from CTreeDocument is used. If a key appeared twice, the first entry
// would win.
constexpr SDescription kaDescriptions[] = {
    {"General Rendering:3D icons", "Determines when 3D icons are rendered"},
    {"General Rendering:3D icon scale", "Scales the size of all 3D icons"},
    {"General Rendering:Frustum culling", "Enables optimizations based on visibility"},
    {"General Rendering:Level of detail", "Enables Level-of-Detail optimizations for those objects that use it"},
    {"General Rendering:Initialize", "Controls which render states are reset per frame"},
    {"General Rendering:Render States:Lighting", "Enables lighting"},
    {"General Rendering:Render States:Wireframe", "Enables wireframe (lines only) rendering"},
    {"General Rendering:Render States:Texture mapping", "Enables texture mapping"},
    {"General Rendering:Render States:Blending", "Enables blending (a must for transparency)"},
    {"General Rendering:Render States:Backface culling", "Enables rendering optimizations based on polygon visibility"},
    {"General Rendering:Render States:Line width", "Controls the width of lines"},
    {"General Rendering:Render States:Line smooth", "Enables anti-aliasing for lines"},
    {"General Rendering:Render States:Point size", "Controls the size of points"},
    {"General Rendering:Render States:Point smooth", "Enables anti-aliasing for points"},
    {"General Rendering:Render States:Alpha test", "Enables alpha testing"},
    {"General Rendering:Alpha test value", "Sets the value used for the alpha test"},
    {"Manipulator:Mode", "Sets the type of mouse-controlled manipulation currently in use"},
    {"Manipulator:Coordinate system", "Sets the coordinate system used for mouse-controlled manipulation"},
    {"Manipulator:Show text", "Enables text displaying transformation information on the manipulator"},
    {"Manipulator:Smooth lines", "Enables anti-aliasing of manipulator lines"},
    {"Manipulator:Size scale", "Controls the size of the manipulator"},
    {"Frustum:Automatic clipping planes", "Determines how near and far clipping planes are computed"},
    {"Frustum:Update automatic planes now",
     "Resets the automatic near and far clipping planes based on current scene extents"},
    {"Frustum:Manual near clipping plane", "User controlled near clipping plane value"},
    {"Frustum:Manual far clipping plane", "User controlled far clipping plane value"},
    {"Frustum:Near clipping plane scale",
     "Multiplier used on the automatically computed near clipping plane (should stay near 1.0 for most scenes)"},
    {"Frustum:Far clipping plane scale",
     "Multiplier used on the automatically computed far clipping plane (should stay near 1.0 for most scenes)"},
    {"Viewport:Layout", "Determines the number of viewports visible"},
    {"Viewport:Background:Color", "Sets the background color"},
    {"Viewport:Grid lines color", "Sets the grid color"},
    {"Viewport:Label color", "Sets the color of the viewport labels"},
    {"Viewport:Show labels", "Controls when viewports are labelled"},
    {"Viewport:Show grid", "Enables the rendering of grid lines"},
    {"Viewport:Grid:Line style", "Sets the style used for the grid"},
    {"Viewport:Grid:Translation snap enabled", "Enables translation snapping"},
    {"Viewport:Grid:Translation snap spacing", "Smallest unit of movement when snapping is enabled"},
    {"Viewport:Grid spacing", "Number of snap units between each grid line"},
    {"Viewport:Grid:Rotation snap enabled", "Enables rotation snapping"},
    {"Viewport:Grid:Rotation snap units", "Smallest degrees of rotation when snap is enabled"},
    {"Viewport:Grid:Scale snap enabled", "Enables scale snapping"},
    {"Viewport:Grid:Scale snap units", "Smallest amount of scaling when snap is enabled"},
    {"Viewport:Grid:Apply changes to all projections",
     "When enabled, changes go to all viewports -- not just the active one"},
    {"Hover:Object", "The object under the pointer"},
    {"Hover:X", "The X coordinate of the pointer relative to the window (measured in pixels)"},
    {"Hover:Y", "The Y coordinate of the pointer relative to the window (measured in pixels)"},
    {"Hover:X percent", "The X coordinate of the pointer relative to the window (a percentage in the range [0.0, 1.0])"},
    {"Hover:Y percent", "The Y coordinate of the pointer relative to the window (a percentage in the range [0.0, 1.0])"},
    {"Miscellaneous:Print scene graph", "Prints the scene graph to the console each frame"},
    {"Miscellaneous:Zoom selected bias",
     "Scales how far away cameras are placed from target objects during zoom operations"},
    {"Miscellaneous:Check for OpenGL errors on each object",
     "Enables OpenGL error checking per object (incurring a performance penalty)"},
};
} // namespace

// Replaces whatever the caller's list held with three groups, in this order. The generator
// properties are not used, so the groups are the same for every selection.
void CTreeWindow::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                     const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    aGroups.clear();
    // The second string packs several terms into one, divided by '|'. They correspond to the
    // beginnings of property names as written in the table above: "Frustum:" begins
    // "Frustum:Automatic clipping planes", and the shorter "Misc" begins "Miscellaneous:Print
    // scene graph". The last two fields stay empty in all three groups.
    aGroups.push_back({QStringLiteral("Rendering"), QStringLiteral("General Rendering:|Shadow Mapping:|Frustum:|Misc"),
                       QString(), QString()});
    aGroups.push_back({QStringLiteral("Viewport"), QStringLiteral("Viewport:|Screenshot"), QString(), QString()});
    aGroups.push_back({QStringLiteral("Interaction"), QStringLiteral("Manipulator:|Hand Draw"), QString(), QString()});
}

// Looks in this window's table first, so a text there takes precedence over one CTreeDocument may
// have for the same property.
QString CTreeWindow::GetPropertyDescription(ZelProperty* pProperty)
{
    if (pProperty != nullptr)
    {
        const QString& strKey = pProperty->GetName();
        // A plain search from the top, comparing whole names: "Viewport:Grid spacing" finds its
        // own entry and is not confused with "Viewport:Grid:Line style". The table is short enough
        // that its order only matters for duplicates.
        for (const SDescription& description : kaDescriptions)
        {
            if (strKey == QLatin1String(description.m_pKey))
                return QString::fromLatin1(description.m_pText);
        }
    }
    // Reached for a name that is not in the table and also for a null pointer, which is handed on
    // unchanged.
    return CTreeDocument::GetPropertyDescription(pProperty);
}

// Only the background image setting has a filter. Unlike the descriptions, other properties are
// not passed on to CTreeDocument but get an empty string.
QString CTreeWindow::GetFileFilter(ZelProperty* pProperty)
{
    // Compares the pointers and not the names, so only the window's own setting object matches,
    // and a different property of the same name does not. The null test comes first so that a null
    // property cannot match a setting that is itself null.
    if (pProperty != nullptr && pProperty == GetSetting(VS_BACKGROUND_IMAGE))
        return QString::fromStdString(GetImageFileFilter());
    return QString();
}
