#include "assets/STextureChannelSettings.h"

#include <cstdlib>

STextureChannelSettings::STextureChannelSettings()
{
    File.Spline.SetPreset(4);
    Linear.Spline.SetPreset(12);
    Radial.Spline.SetPreset(12);
    Noise.Spline.SetPreset(12);
    // The process's generator, which the tree model reseeds; not called from workers.
    Noise.Seed = std::rand() % 1000;
}
