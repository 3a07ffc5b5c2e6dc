#pragma once

// What the photo renderer tells the viewport drawing while it renders its passes; only the photo
// renderer sets them, and all are 0 outside a photo.
// The eye distance in focus; above 0 only during a photo pass.
extern float g_fPhotoFocusDistance;
// The pass's point in the aperture, -1 to 1 on each axis.
extern float g_fPhotoSampleOffsetX;
extern float g_fPhotoSampleOffsetY;
// How far, in degrees, the shadow light turns at the aperture's edge.
extern float g_fPhotoShadowSoftness;
extern float g_fPhotoFocusRangePower;
extern float g_fPhotoFocusBlur;
// What a photo's single view of the frame draws instead of the plain colour (its passes then draw
// only the turned light's map): 0 the colour, 1 the colour with the light wholly shadowed, 2 each
// surface's world position.
extern float g_fPhotoShadingTerm;
// The largest shadow map a photo's passes need, in texels a side; 0 leaves the light's size.
extern int g_nPhotoShadowMapLimit;

// Set for the whole of a photo's render: its progress window lets the event loop run, and the
// viewport's frames in between would cost as much as its passes.
extern bool g_bPhotoRenderRunning;

// Every photo parameter back to 0.
void ResetPhotoRenderParameters();
