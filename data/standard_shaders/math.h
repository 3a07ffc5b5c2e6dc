// Small helpers shared by the programs.
float Luminance(vec3 vColor)
{
    return dot(vColor, vec3(0.2126, 0.7152, 0.0722));
}

vec3 AdjustColor(vec3 vColor, float fContrast, float fBrightness, float fSaturation)
{
    vec3 vAdjusted = (vColor - 0.5) * fContrast + 0.5 + fBrightness;
    return mix(vec3(Luminance(vAdjusted)), vAdjusted, fSaturation);
}

// A unit vector, or the fallback for one too short to normalise.
vec3 SafeNormalize(vec3 v, vec3 vFallback)
{
    float fLength = length(v);
    return fLength > 1e-5 ? v / fLength : vFallback;
}
