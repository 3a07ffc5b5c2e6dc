#pragma once

#include <cstdint>
#include <vector>

// The pure halves of the photo renderer: the aperture's sample offsets, the depth and focus passes
// over the averaged render, and the grading that turns its linear colour into 8-bit pixels. Images
// are three floats per pixel (or one for depth), rows nPitch bytes apart, bottom row first.

// The aperture shapes of the photo dialog, by the index of its combo box.
enum EPhotoAperture : int
{
    PHOTO_APERTURE_CIRCLE = 0,
    PHOTO_APERTURE_OCTAGON,
    PHOTO_APERTURE_HEPTAGON,
    PHOTO_APERTURE_HEXAGON,
    PHOTO_APERTURE_PENTAGON,
    PHOTO_APERTURE_SQUARE,
    PHOTO_APERTURE_TRIANGLE,
    PHOTO_APERTURE_COUNT
};

struct SPhotoSample
{
    float m_fX = 0.0f;
    float m_fY = 0.0f;
};

// Half the side of the sample grid: grows with the image and the focus blur (the shared
// "focus blur", a tenth of the dialog's wheel), doubled for a final render, at least 1.
int PhotoSampleGridSize(int nWidth, int nRenderHeight, float fFocusBlur, bool bPreview);

// The side of the shadow map a preview of nWidth x nRenderHeight draws: the power of two at or above
// twice its longer side, at least 256.
int PhotoPreviewShadowMapSize(int nWidth, int nRenderHeight);

// The grid points (i / n, j / n) inside the aperture, row by row, squeezed to the render's aspect.
// A point on a polygon's edge or corner is outside.
std::vector<SPhotoSample> PhotoApertureSamples(int nAperture, int nGrid, int nWidth, int nRenderHeight);

// Window depths (0 to 1) to eye distances between the clip planes, in place.
void LinearizePhotoDepth(float* pDepth, std::int64_t nCount, float fNear, float fFar);

// The averaged photo from the sum of nSamples passes: pixels away from the focus distance take in
// a copy blurred by one pixel, fully at half the distance or nearer, then the sum is divided.
// pDepth is nDepthWidth x nDepthHeight floats, tightly packed. False when memory is short.
bool FinishPhotoFocus(float* pColour, int nWidth, int nHeight, int nPitch, const float* pDepth, int nDepthWidth,
                      int nDepthHeight, float fFocusDistance, float fFocusRangePower, int nSamples);

// The sum of nPasses passes that differ only in their shadow: each pass's colour is the shadowed
// colour plus the light's share (lit minus shadowed) times that pass's shadow factor, so the sum
// is nPasses shadowed colours plus the share times the factors' sum. pLit and pShadowed are RGB,
// pLightSum one float a pixel, all tightly packed; a factor sum that is not finite counts as lit.
void ComposePhotoShadowPasses(float* pColour, int nWidth, int nHeight, int nPitch, const float* pLit,
                              const float* pShadowed, const float* pLightSum, int nPasses);

// Colours as a display shows them (gamma 2.2) to linear light, in place; negatives become 0.
void PhotoDisplayToLinear(float* pColour, int nWidth, int nHeight, int nPitch);

// The tone mappers of the scene light, by the index of its "Rendering:Tonemapper" choice; any
// other index is "None".
enum EPhotoTonemapper : int
{
    PHOTO_TONEMAP_ACES = 0,
    PHOTO_TONEMAP_ACES_LUMINANCE,
    PHOTO_TONEMAP_UNREAL,
    PHOTO_TONEMAP_UNCHARTED,
    PHOTO_TONEMAP_REINHARD,
    PHOTO_TONEMAP_REINHARD_LUMINANCE,
    PHOTO_TONEMAP_NONE
};

// The dialog's bloom and effect settings as its wheels give them.
struct SPhotoProcessSettings
{
    float m_fBloomAmount = 0.5f;
    float m_fBloomCutoff = 0.75f;
    float m_fBloomBlur = 0.1f;
    float m_fExposure = 1.0f;
    float m_fBrightness = 0.0f;
    float m_fContrast = 0.0f;
    float m_fSaturation = 0.0f;
    float m_fVignette = 0.1f;
    float m_fSepia = 0.0f;
    // sRGB, 0 to 1.
    float m_afSepiaColor[3] = {0.75f, 0.625f, 0.3f};
    int m_nTonemapper = PHOTO_TONEMAP_ACES;
};

// One channel x (or its pixel's luminance, for the luminance mappers) through the tone mapper.
float PhotoToneMap(int nTonemapper, float fValue, float fLuminance);
// Linear 0 to 1 to display values, with three square roots in place of a power.
float PhotoEncodeGamma(float fLinear);
// The ordered dither of a pixel, centred on zero so that pictures keep their brightness.
float PhotoDither(int nRow, int nColumn);
// The 8 x 8 ordered-dither matrix, 0 to 63.
int PhotoDitherIndex(int nRow, int nColumn);
// The sizes of the five box blurs that stand for a Gaussian of the sigma.
void PhotoBoxBlurSizes(float fSigma, int anSizes[5]);

// The finished 8-bit photo of the linear colour: bloom, tone mapping, gamma and the effects. Output
// rows are nOutPitch bytes apart: bottom row first in blue, green, red, or for a preview top row
// first in red, green, blue. False when memory for the bloom is short.
bool ProcessPhoto(const float* pColour, int nWidth, int nHeight, int nPitch, const SPhotoProcessSettings& settings,
                  bool bPreview, std::uint8_t* pOutput, int nOutPitch);
