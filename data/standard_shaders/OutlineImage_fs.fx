// The screen passes of an outline's image. The mask holds the outlined geometry's front-most
// depth, 1 where there is none. Widened, it gives each pixel outside it within OUTLINE_RADIUS
// the nearest depth of the mask there, 2 inside it and 1 elsewhere. The outline takes that depth,
// so that nearer geometry of the scene hides it as it hides the outlined geometry, and leaves the
// pixels inside unchanged but marked (the stencil), for the lines drawn after it.
#include "variables.h"

uniform sampler2D g_samOutlineImage;
// The image's size, and the origin of the viewport it covers, in pixels.
uniform vec4 g_vOutlineImageRect;

float ImageAt(vec2 vPixel)
{
    return texture2D(g_samOutlineImage, vPixel / g_vOutlineImageRect.xy).r;
}

#ifdef OUTLINE_WIDEN
void main()
{
    vec2 vPixel = gl_FragCoord.xy;
    float fNearest = 2.0;
    if (ImageAt(vPixel) >= 1.0)
    {
        fNearest = 1.0;
        // Constant bounds: the loops unroll and the test goes at compile time.
        for (int y = -OUTLINE_RADIUS; y <= OUTLINE_RADIUS; ++y)
        {
            for (int x = -OUTLINE_RADIUS; x <= OUTLINE_RADIUS; ++x)
            {
                if (x * x + y * y <= OUTLINE_RADIUS * OUTLINE_RADIUS)
                    fNearest = min(fNearest, ImageAt(vPixel + vec2(float(x), float(y))));
            }
        }
    }
    gl_FragColor = vec4(fNearest);
}
#else
void main()
{
    float fDepth = ImageAt(gl_FragCoord.xy - g_vOutlineImageRect.zw);
    if (fDepth == 1.0)
        discard;
    bool bInside = fDepth > 1.0;
    gl_FragDepth = bInside ? 0.0 : fDepth;
    gl_FragColor = bInside ? vec4(0.0) : g_vCurrentColor;
}
#endif
