#pragma once

#include "framework/SMatrix4x4.h"
#include "framework/SVector3.h"

#include <QString>

#include <string>

struct SCameraView;
class ZelTexture;

// Helpers shared by the scene objects' fixed-function drawing. The maths is plain and runs
// headless; the functions that draw need the OpenGL context current.

// Scene helpers draw nothing while the active tree window renders an image or shows its beauty
// render, nor into the light's depth pass: their outlines and icons would cast shadows on the tree.
bool AreSceneHelpersSuppressed(const SCameraView& view);
// The installed file "app_data/<strName>" (UTF-8), found as the data folders are; the name under
// the executable's parent when no app_data exists, so that a report names the file looked for.
std::string SceneDataPath(const QString& strName);

// Polygon outlines: polygon mode lines without line smoothing, since software OpenGL paints smoothed
// polygon-mode lines in stray colours. End restores the polygon mode and enables as Begin found them.
void BeginPolygonOutlines();
void EndPolygonOutlines();

// An installed picture under app_data, loaded once for the whole program with the context
// current; null when it could not be loaded (reported that once).
ZelTexture* SceneTexture(const QString& strName);

// Corner pictures (the wind fan, the light's widget, the axis): the square viewport
// (x, y, size, size) a view's corner picture occupies, and the model-view matrix that sees the
// origin from 3.1 units away with the view's orientation: the inverse of the rotation whose rows
// are the view's right, up and negated viewing vectors, followed by a translation along z.
struct SCornerInset
{
    int m_anViewport[4] = {0, 0, 0, 0};
    SMatrix4x4 m_matModelView;
    float m_fFieldOfView = 45.0f;
    float m_fFar = 2.0f;

    // The square's lower-left corner in window pixels, its side, and the vertical field of view.
    static SCornerInset Make(const SCameraView& view, int nLeft, int nBottom, int nSize, float fFieldOfView);
    // Pushes both matrices and the viewport, sets the inset's; End restores the view's.
    void Begin() const;
    static void End(const SCameraView& view);
    // The side of a corner picture: 65 pixels times the display's device pixel ratio.
    static int PictureSize();
    // Whether the view's 3D-icon setting shows an object's corner picture (2 all, 1 selected only),
    // and if so the state every corner picture starts from; false draws nothing. A shown picture
    // ends with glPopAttrib.
    static bool BeginPicture(const SCameraView& view, bool bSelected);
};

// The number of segments of an attenuation circle of radius r: 20 per unit, from 24 to 400.
int AttenuationCircleSegments(float fRadius);
// A closed circle in the XY plane as a line loop.
void DrawCircleXY(float fRadius, int nSegments);
// Half the side of a camera-facing square that stays nPixels across on screen at vecCentre; the
// fallback when the view cannot project the point.
float ScreenConstantHalfSize(const SCameraView& view, const SVector3& vecCentre, float fPixels);
// A textured camera-facing square around vecCentre, in world space under the view's matrix.
void DrawFacingSquare(const SCameraView& view, const SVector3& vecCentre, float fHalfSize);
// The material of an icon model: grey, or yellow while its object is selected.
void SetSceneIconMaterial(bool bSelected);
// Lighting of a corner picture: only light 7, white, at the eye.
void SetCornerLighting();
// The state of a helper dot (a camera-facing textured square): pushes the attributes, which the
// caller pops. A picking draw keeps the dot in front at fPickDepth unless the mouse is busy; the
// second pass shows it through geometry.
void BeginHelperDot(const SCameraView& view, bool bOverlayPass, double fPickDepth);
// Line width in pixels scaled by the display's device pixel ratio.
float SceneLineWidth(float fWidth);
