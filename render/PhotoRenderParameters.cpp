/*
 * Defines the photo parameters as plain globals whose initial values equal those the reset
 * assigns. A parameter added here needs a line in the reset too, or its value would outlast the
 * photo.
 */
#include "render/PhotoRenderParameters.h"

float g_fPhotoFocusDistance = 0.0f;
float g_fPhotoSampleOffsetX = 0.0f;
float g_fPhotoSampleOffsetY = 0.0f;
float g_fPhotoShadowSoftness = 0.0f;
float g_fPhotoFocusRangePower = 0.0f;
float g_fPhotoFocusBlur = 0.0f;
float g_fPhotoShadingTerm = 0.0f;
int g_nPhotoShadowMapLimit = 0;
bool g_bPhotoRenderRunning = false;

void ResetPhotoRenderParameters()
{
    g_fPhotoFocusDistance = 0.0f;
    g_fPhotoSampleOffsetX = 0.0f;
    g_fPhotoSampleOffsetY = 0.0f;
    g_fPhotoShadowSoftness = 0.0f;
    g_fPhotoFocusRangePower = 0.0f;
    g_fPhotoFocusBlur = 0.0f;
    g_fPhotoShadingTerm = 0.0f;
    g_nPhotoShadowMapLimit = 0;
    g_bPhotoRenderRunning = false;
}
