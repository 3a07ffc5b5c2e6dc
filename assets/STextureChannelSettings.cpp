#include "assets/STextureChannelSettings.h"

#include "framework/ZelSysApp.h"

STextureChannelSettings::STextureChannelSettings()
{
    File.Spline.SetPreset(4);
    Linear.Spline.SetPreset(12);
    Radial.Spline.SetPreset(12);
    Noise.Spline.SetPreset(12);
    // A fresh value of the application's generator, so that every new channel's noise differs.
    Noise.Seed = std::int32_t(ZelNextRandomValue() % 1000u);
}
