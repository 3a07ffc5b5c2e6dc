/*
 * Defines the image renders' shared switches; the reset gives both matrices the identity
 * explicitly.
 */
#include "render/ImageRenderSwitches.h"

float g_fFloatOutput = 0.0f;
float g_fClipBelowGround = 0.0f;
SMatrix3x3 g_mTurntableRotation;
SMatrix3x3 g_mTurntableInverse;

void ResetImageRenderSwitches()
{
    g_fFloatOutput = 0.0f;
    g_fClipBelowGround = 0.0f;
    g_mTurntableRotation.SetIdentity();
    g_mTurntableInverse.SetIdentity();
}
