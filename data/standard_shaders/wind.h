// The viewport's wind: each vertex moves as the exports' wind model of the wind kind moves it at
// the frame of the wind rows (variables.h). The per-vertex wind data rides in four attributes, in
// the order the exports' wind models read it: w[0..3], w[4..7], w[8..11], w[12..15].

float WindFrac(float x)
{
    // Floor rounds down, so negative x lands in [0, 1) too: -0.25 gives 0.75.
    return x - floor(x);
}

// A vector of length 0 stays as it is.
vec3 WindNormalized(vec3 v)
{
    float fLength = length(v);
    return fLength != 0.0 ? v / fLength : v;
}

// R * v turns v as the exports' wind models turn it.
mat3 WindRotation(vec3 u, float fRadians)
{
    float c = cos(fRadians);
    float s = sin(fRadians);
    float k = 1.0 - c;
    // The constructor takes columns: for u = (0, 0, 1) the first is (c, s, 0), which turns x
    // towards y. u is used as given; a zero u leaves c times the identity, so callers restore the
    // length of a turned position themselves.
    return mat3(u.x * u.x * k + c, u.x * u.y * k + u.z * s, u.x * u.z * k - u.y * s,
                u.x * u.y * k - u.z * s, u.y * u.y * k + c, u.y * u.z * k + u.x * s,
                u.x * u.z * k + u.y * s, u.y * u.z * k - u.x * s, u.z * u.z * k + c);
}

#if defined(AV_WIND_SHADER_MODE_SDK) && AV_WIND_SHADER_MODE_SDK
float GamesLattice2(float i, float j)
{
    return WindFrac((abs(sin(13.0 * j + i)) + 0.1) * sin(0.1 * j + 17.0 * i) * 10000.0);
}

float GamesValueNoise2(float x, float y)
{
    float i = floor(x);
    float j = floor(y);
    float fx = x - i;
    float fy = y - j;
    // Smoothstep weights have slope 0 at the cell borders, so the noise shows no creases there;
    // 0.25 becomes 0.0625 * 2.5 = 0.15625.
    fx = fx * fx * (3.0 - 2.0 * fx);
    fy = fy * fy * (3.0 - 2.0 * fy);
    float a = GamesLattice2(i, j);
    float b = GamesLattice2(i + 1.0, j);
    float c = GamesLattice2(i, j + 1.0);
    float d = GamesLattice2(i + 1.0, j + 1.0);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

vec2 GamesNoiseOffset(vec3 p)
{
    // The first value is centred on 0 to push both ways, the second stays in [0, 1). Swapped
    // arguments and half the scale keep the two from moving together. p.z takes no part.
    return vec2(GamesValueNoise2(20.0 * p.x, 20.0 * p.y) - 0.5, GamesValueNoise2(10.0 * p.y, 10.0 * p.x));
}

// Bends one branch level about the segment base below the point, keeping the segment's length.
vec3 GamesLevelBend(vec3 P, int nGroup, vec3 D, float fWeight, vec3 vNoisePoint, float fStretchLimit)
{
    float L = fWeight * fStretchLimit;
    if (!(L > 0.0))
        return P;
    vec3 W = g_vWindRow(0).xyz;
    // Levels 1 and 2 read rows 5, 6 and 7, 8; rows 3 and 4 serve the whole tree's sway in
    // WindMoveVertex.
    vec4 vFlow = g_vWindRow(3 + 2 * nGroup);
    vec4 vGroup = g_vWindRow(4 + 2 * nGroup);
    float fAlong = dot(W, D);
    vec3 V = WindNormalized(W + vec3(0.0, 0.0, fAlong * fAlong));
    vec2 N = GamesNoiseOffset(vFlow.xyz + vNoisePoint * vFlow.w + V * (fWeight * vGroup.w));
    vec3 vOffset = ((V * N.x + vec3(0.0, 0.0, vGroup.z * N.y)) * vGroup.y + V * vGroup.x) * fWeight;
    // P - D * L is the segment's base. With L = 2, D = (0, 0, 1) and an offset of (2, 0, 0), a tip
    // at height 2 goes to (1.41, 0, 1.41). The shift does not depend on P, so the order of the two
    // level calls matters only for rounding.
    return P - D * L + WindNormalized(D * L + vOffset) * L;
}

vec3 WindMoveVertex(vec3 P, inout vec3 vNormal, vec4 vColor, vec4 w0, vec4 w1, vec4 w2, vec4 w3)
{
    // Ripple, branch levels and tree sway each start from the point the step before left. The
    // seven floats from w0.x on hold level 1's noise point, direction and weight, the seven from
    // w1.w on the same for level 2, and w3.z is the ripple's weight. The normal stays unchanged.
    vec3 W = g_vWindRow(0).xyz;
    vec4 vRippleFlow = g_vWindRow(9);
    vec4 vRipple = g_vWindRow(10);
    float fRipple = w3.z;
    vec2 N = GamesNoiseOffset(vRippleFlow.xyz + P * vRippleFlow.w + W * (vRipple.z * fRipple));
    // N.x + 0.25 runs from -0.25 to 0.75, so with a positive vRipple.y the ripple leans downwind
    // on average.
    P += (W * ((N.x + 0.25) * vRipple.y) + vec3(0.0, 0.0, N.y * vRipple.x)) * fRipple;

    P = GamesLevelBend(P, 2, vec3(w2.zw, w3.x), w3.y, vec3(w1.w, w2.xy), g_vWindRow(11).x);
    P = GamesLevelBend(P, 1, vec3(w0.w, w1.xy), w1.z, w0.xyz, g_vWindRow(2).w);

    float r = length(P);
    float fTop = g_vWindRow(2).z;
    // A tree without height has nothing above its start height to sway.
    if (r > 0.0 && fTop > 0.0)
    {
        vec4 vFlow = g_vWindRow(3);
        vec4 vShared = g_vWindRow(4);
        // Height above the start height as a share of fTop: with fTop = 10, a start share of 0.2
        // and P.z = 7 this is 0.5. Squaring it lets the sway set in gently.
        float fAbove = max(0.0, P.z - fTop * g_vWindRow(1).w) / fTop;
        float h = fAbove * fAbove;
        N = GamesNoiseOffset(vFlow.xyz + W * (h * vShared.w));
        vec3 vOffset = ((W * N.x + vec3(W.y, -W.x, 0.0) * (vShared.z * N.y)) * vShared.y + W * vShared.x) * h;
        P = WindNormalized(P + vOffset) * r;
    }
    return P;
}
// Tells the including program that WindMoveVertex exists.
#define AV_WIND_MOVES_VERTICES 1
#elif defined(AV_WIND_SHADER_MODE_LUMBERYARD) && AV_WIND_SHADER_MODE_LUMBERYARD
float LumberyardTri(float x)
{
    // 1 at whole numbers, 0 halfway between them.
    return abs(2.0 * WindFrac(x) - 1.0);
}

vec3 WindMoveVertex(vec3 vPosition, inout vec3 vNormal, vec4 vColor, vec4 w0, vec4 w1, vec4 w2, vec4 w3)
{
    vec4 r0 = g_vWindRow(0);
    vec4 r1 = g_vWindRow(1);
    vec4 r2 = g_vWindRow(2);
    float fTime = r1.x;
    float fTwoPi = 6.283185307179586;
    // The tree's sway, the same for every vertex.
    vec2 xy = 0.25 * r0.w * r0.xy;
    // A soft limit: a length l becomes 2l / (l + 2), so 2 gives 1 and 6 gives 1.5, and the result
    // stays below 2.
    xy *= 2.0 / (length(xy) + 2.0);
    // Guards the division: r2.y = 0 leaves c at 0 and the frequency at 0.6, while r2.y = 0.3 gives
    // c = 1 and 0.4.
    float c = r2.y > 0.0 ? 0.3 / r2.y : r2.y;
    float fFrequency = 0.4 / (c + 1.0) + 0.2;
    float fMain = sin(fTime * fFrequency * fTwoPi);
    float fCross = sin(fFrequency * 1.125 * fTime * fTwoPi);
    float fMainScaled = fMain * (xy.y * 0.002 + xy.x * 0.008);
    float fCrossScaled = fCross * (xy.y * 0.008 - xy.x * 0.002);
    float A = length(xy);
    float k = 0.6 * length(vec2(xy.x + fMainScaled, xy.y + fCrossScaled));

    // Detail bending of the leaves' edges and the branches.
    vec3 Q = vPosition * 0.3;
    float fPhaseShift = vColor.y;
    float q = fTime + fPhaseShift;
    float fPhase = (Q.x + Q.y + Q.z) * fPhaseShift + fTime;
    float DF = r2.x;
    // The 0.5 is where LumberyardTri is 0: with k or DF at 0 the four terms are 0.5 and the detail
    // below vanishes.
    float s1 = (2.0 * WindFrac(1.975 * fPhase) - 1.0) * DF * k + 0.5;
    float s2 = (2.0 * WindFrac(0.793 * fPhase) - 1.0) * DF * k + 0.5;
    float s3 = (2.0 * WindFrac(0.375 * q) - 1.0) * DF * k + 0.5;
    float s4 = (2.0 * WindFrac(0.193 * q) - 1.0) * DF * k + 0.5;
    float fEdgeScale = vColor.x * r1.w * (LumberyardTri(s2) + LumberyardTri(s1));
    Q.xy += fEdgeScale * vNormal.xy;
    // vColor.z works in reverse: 1 holds the branch still, 0 gives it the full movement.
    Q.z += (1.0 - vColor.z) * r1.z * (LumberyardTri(s4) + LumberyardTri(s3));

    float fBend = 0.1 * r1.y;
    float fBendRoot = 2.0 * A * fBend * Q.z;
    // Squared, so the bend is 0 at Q.z = 0, and twice the height bends four times as far.
    float N = fBendRoot * fBendRoot;
    float R = length(Q);
    vec3 vBent = vec3(Q.x + (50.0 * fMainScaled + xy.x) * fBend * N, Q.y + (50.0 * fCrossScaled + xy.y) * fBend * N, Q.z);
    // R was measured after the detail and before the bend, so bending keeps the distance from the
    // origin. Dividing by 0.3 undoes the scale of Q.
    return WindNormalized(vBent) * (R / 0.3);
}
#define AV_WIND_MOVES_VERTICES 1
#elif defined(AV_WIND_SHADER_MODE_VFX) && AV_WIND_SHADER_MODE_VFX
const float kfVfxPi = 3.14159265358979;

vec4 WindPermute289(vec4 x)
{
    vec4 t = (x * 34.0 + 1.0) * x;
    // The permutation (34x + 1)x mod 289. The largest argument from VfxNoise is 288 + 288 + 1 =
    // 577, whose product 11,320,163 is below 2^24 and so exact in a 32-bit float. That is why the
    // cell indices go through WindMod289 first.
    return t - floor(t * (1.0 / 289.0)) * 289.0;
}

float WindMod289(float x)
{
    return x - floor(x * (1.0 / 289.0)) * 289.0;
}

// Simplex noise in [0, 1].
float VfxNoise(vec3 v)
{
    const float C1 = 1.0 / 6.0;
    const float C2 = 1.0 / 3.0;
    float fSkew = (v.x + v.y + v.z) * C2;
    vec3 i = floor(v + fSkew);
    float fUnskew = (i.x + i.y + i.z) * C1;
    vec3 x0 = v - i + fUnskew;
    vec3 g = vec3(x0.x >= x0.y ? 1.0 : 0.0, x0.y >= x0.z ? 1.0 : 0.0, x0.z >= x0.x ? 1.0 : 0.0);
    vec3 l = 1.0 - g;
    // Ranking the coordinates picks the simplex: x0 = (0.5, 0.3, 0.1) gives g = (1, 1, 0), i1 =
    // (1, 0, 0) and i2 = (1, 1, 0), a walk along x, then y, then z.
    vec3 i1 = min(g, l.zxy);
    vec3 i2 = max(g, l.zxy);
    // X, Y and Z hold one axis each of the offsets to the four corners, so the corners are summed
    // together below.
    vec4 X = vec4(x0.x, x0.x - i1.x + C1, x0.x - i2.x + C2, x0.x - 0.5);
    vec4 Y = vec4(x0.y, x0.y - i1.y + C1, x0.y - i2.y + C2, x0.y - 0.5);
    vec4 Z = vec4(x0.z, x0.z - i1.z + C1, x0.z - i2.z + C2, x0.z - 0.5);
    float ix = WindMod289(i.x);
    float iy = WindMod289(i.y);
    float iz = WindMod289(i.z);
    vec4 p = WindPermute289(vec4(iz, iz + i1.z, iz + i2.z, iz + 1.0));
    p = WindPermute289(p + (iy + vec4(0.0, i1.y, i2.y, 1.0)));
    p = WindPermute289(p + (ix + vec4(0.0, i1.x, i2.x, 1.0)));

    // Gradients on a 7 x 7 grid folded onto an octahedron.
    const float N = 1.0 / 7.0;
    vec4 j = p - 49.0 * floor(p * N * N);
    vec4 vGridX = floor(j * N);
    vec4 vGridY = floor(j - 7.0 * vGridX);
    vec4 gx = vGridX * (2.0 * N) + (0.5 * N - 1.0);
    vec4 gy = vGridY * (2.0 * N) + (0.5 * N - 1.0);
    vec4 h = 1.0 - abs(gx) - abs(gy);
    vec4 vFold = vec4(lessThanEqual(h, vec4(0.0)));
    // Where h is 0 or less, floor(g) * 2 + 1 gives the coordinate's sign, -1 or 1, and subtracting
    // it folds the point onto the octahedron's lower half.
    gx -= (floor(gx) * 2.0 + 1.0) * vFold;
    gy -= (floor(gy) * 2.0 + 1.0) * vFold;
    // A linear approximation of the inverse square root, which brings the gradients near unit
    // length.
    vec4 vNorm = 1.79284291400159 - 0.85373472095314 * (gx * gx + gy * gy + h * h);
    vec4 vDot = (gx * X + gy * Y + h * Z) * vNorm;
    vec4 m = max(0.6 - (X * X + Y * Y + Z * Z), 0.0);
    m *= m;
    return 0.5 + 21.0 * dot(m * m, vDot);
}

vec3 VfxRescale(vec3 v, float fLength)
{
    float fOld = length(v);
    return fOld > 0.0 ? v * (fLength / fOld) : v;
}

// Length in tenths in the whole part, azimuth and elevation fractions behind it.
vec3 UnpackWindVector(float x)
{
    float f = WindFrac(x);
    // x = 25.5 gives f = 0.5, a = 0, b = -pi and length 2.5, so about (-2.5, 0, 0). A whole part
    // of 0 gives the zero vector.
    float a = f * 2.0 * kfVfxPi - kfVfxPi;
    float b = WindFrac(f * 100.0) * 2.0 * kfVfxPi - kfVfxPi;
    return WindNormalized(vec3(cos(a) * cos(b), sin(a) * cos(b), sin(b))) * (floor(x) / 10.0);
}

vec3 VfxUnpackDirection(float x)
{
    return WindNormalized((vec3(WindFrac(x * 0.01), WindFrac(x), WindFrac(x * 100.0)) - 0.5) * 2.0);
}

// Bends one segment of branch level nGroup (1 to 4); M collects the turn.
vec3 VfxBendSegment(int nGroup, vec3 s, vec3 a, vec3 d, float fLength, float t, float fPhase, inout mat3 M)
{
    vec3 W = g_vWindRow(0).xyz;
    vec4 vFlow = g_vWindRow(3 + 2 * nGroup);
    vec4 vGroup = g_vWindRow(4 + 2 * nGroup);
    // Rounding can carry the dot product past 1, where acos is undefined.
    float c = clamp(dot(d, W), -1.0, 1.0);
    float fAlpha = acos(c);
    // r is 1 across the wind and 0 along or against it; q is 1 downwind, 0.25 across and 0 upwind.
    float r = sqrt(1.0 - abs(c));
    float q = ((c + 1.0) * 0.5) * ((c + 1.0) * 0.5);
    float fNoise = VfxNoise((a + d * fLength) * vFlow.w + vFlow.xyz + vec3(100.0, -100.0, 55.0) + W * (vGroup.z * t * q));
    float fSpread = (1.0 - vGroup.x) * (1.0 - vGroup.x);
    mat3 R1 = WindRotation(d, fSpread * fSpread * kfVfxPi * (2.0 * fPhase * vGroup.w - 1.0));
    vec3 u = cross(W, d) * R1;
    // A negative angle about cross(W, d) turns d towards W, so with positive row values the second
    // term leans the segment downwind while the first swings it both ways.
    float fTheta = t * vGroup.y * (2.0 * fNoise - 1.0) - t * vGroup.x * fAlpha * r;
    mat3 R2 = WindRotation(u, fTheta);
    vec3 vOut = R2 * s;
    // Bending shortens the segment by up to a tenth: 0.5 radians leave 95 %, 1 radian or more 90
    // %.
    float fTarget = length(s) * (1.0 - 0.1 * min(1.0, abs(fTheta)));
    if (fTarget > 0.0)
        vOut = VfxRescale(vOut, fTarget);
    // The turn enters M twice, so the segments further out and the normals take it twice over.
    M = R2 * (R2 * M);
    return vOut;
}

// Bends the chain of branch levels the point hangs on, then sways the tree; M collects the turn.
vec3 VfxBranchMotion(vec4 w0, vec4 w1, vec4 w2, vec3 P, out mat3 M)
{
    vec4 vLengths = g_vWindRow(2);
    vec3 a[4];
    vec3 d[4];
    float afPhase[4];
    float t[4];
    float afLength[4];
    for (int k = 0; k < 4; ++k)
    {
        a[k] = UnpackWindVector(w0[k]);
        d[k] = VfxUnpackDirection(w1[k]);
        // Hashed from the anchor, so vertices with the same anchor share the phase and move
        // together.
        afPhase[k] = WindFrac(a[k].x * 1346.3 * a[k].y + a[k].z);
        // A level the model has not measured counts as length 1.
        afLength[k] = vLengths[k] != 0.0 ? vLengths[k] : 1.0;
        t[k] = w2[k] / afLength[k];
    }
    M = mat3(1.0);
    vec3 vCurrent = a[0];
    vec3 D = d[0];
    int nLevel = 0;
    for (int j = 1; j <= 3; ++j)
    {
        // A level the vertex does not use, or one that starts where the level before does, is
        // passed over; nLevel stays on the last one reached.
        if (t[j] == 0.0 || a[j] == a[j - 1])
            continue;
        vec3 s = M * (a[j] - a[j - 1]);
        // vCurrent goes in as the piece's base and comes out as its moved end. With four different
        // anchors and only t[3] at 0, groups 1 and 2 bend a[0] to a[1] and a[1] to a[2], and group
        // 3 then bends a[2] to P.
        vCurrent += VfxBendSegment(j, s, vCurrent, D, afLength[j - 1], t[j - 1], afPhase[j - 1], M);
        nLevel = j;
        D = j == 1 ? d[1] : M * d[j];
    }
    // nLevel moves only to levels with t other than 0, so this skips just the points left on level
    // 0 with t[0] = 0; they keep P.
    if (t[nLevel] != 0.0)
    {
        vec3 s = M * (P - a[nLevel]);
        P = vCurrent + VfxBendSegment(nLevel + 1, s, vCurrent, D, afLength[nLevel], t[nLevel], afPhase[nLevel], M);
    }

    // The whole tree's sway above the shared group's start height.
    vec3 W = g_vWindRow(0).xyz;
    vec4 vFlow = g_vWindRow(3);
    vec4 vShared = g_vWindRow(4);
    // The row holds the inverse height. With H = 10, vFlow.w = 0.25 and P.z = 7.5, h is 0.5.
    float H = 1.0 / g_vWindRow(1).x;
    float h = max(0.0, P.z - vFlow.w * H) / H;
    float fLength = length(P);
    if (!(fLength > 0.0))
        return P;
    float fNoise1 = VfxNoise(vFlow.xyz);
    float fNoise2 = VfxNoise(vFlow.xyz * 0.5 + vec3(150.0, 100.0, -300.0));
    mat3 R1 = WindRotation(vec3(0.0, 0.0, 1.0), vShared.z * (2.0 * fNoise2 - 1.0) * h);
    float c = clamp(W.z, -1.0, 1.0);
    mat3 R2 = WindRotation(vec3(W.y, -W.x, 0.0),
                           -vShared.x * h * acos(c) * sqrt(1.0 - abs(c)) + vShared.y * h * (2.0 * fNoise1 - 1.0));
    M = R2 * (R2 * M);
    return VfxRescale(R1 * (R2 * P), fLength);
}

float VfxContrast(float x, float fContrast)
{
    // Stretches [0, 1] to [-1, 1]; an exponent above 1 then pulls values towards 0, so 0.75 with
    // 1.75 gives about 0.30 in place of 0.5.
    float y = (x - 0.5) * 2.0;
    return sign(y) * pow(abs(y), fContrast);
}

vec3 WindMoveVertex(vec3 P, inout vec3 vNormal, vec4 vColor, vec4 w0, vec4 w1, vec4 w2, vec4 w3)
{
    mat3 M;
#if defined(TREE_GEOM_LEAF1) || defined(TREE_GEOM_LEAF2) || defined(TREE_GEOM_FACINGLEAF1) || defined(TREE_GEOM_FACINGLEAF2)
#if defined(TREE_GEOM_LEAF2) || defined(TREE_GEOM_FACINGLEAF2)
    const int nRow = 18;
#else
    const int nRow = 15;
#endif
    // The leaf rides on its anchor's branch motion and turns about its anchor.
    vec3 vAnchor = in_vAnchor.xyz;
    // Moving the anchor in place of P gives the vertices of a leaf one common branch motion, so
    // the branch does not stretch the leaf.
    vec3 vMovedAnchor = VfxBranchMotion(w0, w1, w2, vAnchor, M);
    vec4 vFlow = g_vWindRow(nRow);
    vec4 vFlutterFlow = g_vWindRow(nRow + 1);
    vec4 vLeaf = g_vWindRow(nRow + 2);
    float fPhase = w3.w;
    float fNoise1 = VfxNoise(vAnchor * vFlow.w + vFlow.xyz - vec3(0.0, 0.0, fPhase));
    float fNoise2 = VfxNoise(vAnchor + vFlutterFlow.xyz + vec3(0.0, 0.0, fPhase));
    float fNoise3 = VfxNoise(vAnchor + vFlutterFlow.xyz + vec3(0.0, fPhase, 0.0));

    vec3 W = g_vWindRow(0).xyz;
    float fStrength = g_vWindRow(0).w;
    // 1.75 at strength 0 down to 1 at full strength; 0.6 gives 1.3.
    float fContrast = (1.0 - fStrength) * 1.75 + fStrength;
    vec3 L = VfxUnpackDirection(w3.y);
    float m = w3.x;
    vec3 vOffset = P - vAnchor;
    // The lower limit of 0 makes a leaf turned away from the wind count as across it, so the angle
    // ends at pi / 2.
    float fAlpha = acos(clamp(dot(L, W), 0.0, 1.0));
    mat3 R1 = WindRotation(cross(W, L), 2.0 * vLeaf.x * (2.0 * fNoise1 - 1.0) * m * fNoise1 - fAlpha * m * vFlutterFlow.w);
    mat3 R2 = WindRotation(L, 2.0 * vLeaf.y * (2.0 * VfxContrast(fNoise2, fContrast) - 1.0) * m * (fPhase + 0.5));
    mat3 R3 = WindRotation(vec3(-L.y, L.x, 0.0),
                           2.0 * vLeaf.y * (2.0 * VfxContrast(fNoise3, fContrast) - 1.0) * m * (fPhase + 0.5));
    mat3 R = R3 * (R2 * R1);
    vec3 u = R * vOffset;
    float fTurned = length(u);
    vNormal = R * (M * vNormal);
    // The offset gets its old length back, since the turning axes need not be unit vectors. A
    // vertex on the anchor has no offset to scale.
    return fTurned > 0.0 ? vMovedAnchor + u * (length(vOffset) / fTurned) : vMovedAnchor;
#else
#ifdef TREE_GEOM_FROND
    // The frond's ripple about its anchor before the branch carries it.
    vec3 vAnchor = in_vAnchor.xyz;
    vec3 vOffset = P - vAnchor;
    float e = length(vOffset);
    if (e > 0.001)
    {
        vec3 W = g_vWindRow(0).xyz;
        vec4 vFlow = g_vWindRow(13);
        vec4 vFrond = g_vWindRow(14);
        vec3 D = VfxUnpackDirection(w3.x);
        float w = w3.y;
        vec3 vHat = vOffset / e;
        mat3 Rb = mat3(1.0);
        vec3 vSide = cross(W, vHat);
        // Nearly along or against the wind the side axis almost vanishes, so Rb stays the
        // identity.
        if (!(length(vSide) < 0.1))
            Rb = WindRotation(vSide / e, -acos(clamp(dot(W, vHat), -1.0, 1.0)) * vFrond.x * abs(w));
        vec3 u = UnpackWindVector(w0.x);
        // vFrond.z blends the sample point: at 1 it is the vertex's own offset and the ripple
        // varies over the frond, at 0 it is u, and vertices with the same w0.x move alike.
        float fNoise0 = VfxNoise(vOffset * vFrond.z + u * (1.0 - vFrond.z) + vFlow.xyz);
        mat3 Rt = WindRotation(D, vFrond.y * (2.0 * fNoise0 - 1.0) * w);
        P = vAnchor + VfxRescale(Rb * (Rt * vOffset), e);
        // The ripple's own roll of the normal is left out: it costs two more noises for shading only.
        vNormal = Rb * (Rb * (Rt * vNormal));
    }
#endif
    P = VfxBranchMotion(w0, w1, w2, P, M);
    vNormal = M * vNormal;
    return P;
#endif
}
#define AV_WIND_MOVES_VERTICES 1
#elif (defined(AV_WIND_SHADER_MODE_LEGACY_CUSTOM) && AV_WIND_SHADER_MODE_LEGACY_CUSTOM) ||                 \
    (defined(AV_WIND_SHADER_MODE_LEGACY_BEST) && AV_WIND_SHADER_MODE_LEGACY_BEST) ||                           \
    (defined(AV_WIND_SHADER_MODE_LEGACY_BETTER) && AV_WIND_SHADER_MODE_LEGACY_BETTER) ||                       \
    (defined(AV_WIND_SHADER_MODE_LEGACY_FAST) && AV_WIND_SHADER_MODE_LEGACY_FAST) ||                           \
    (defined(AV_WIND_SHADER_MODE_LEGACY_FASTEST) && AV_WIND_SHADER_MODE_LEGACY_FASTEST) ||                     \
    (defined(AV_WIND_SHADER_MODE_LEGACY_PALM) && AV_WIND_SHADER_MODE_LEGACY_PALM)
// The legacy switches come with the programs; a program built before the wind state knew them
// leaves every piece of the motion out.
#ifndef AV_WIND_LEGACY_GLOBAL_WIND
#define AV_WIND_LEGACY_GLOBAL_WIND 0
#endif
#ifndef AV_WIND_LEGACY_GLOBAL_PRESERVE_SHAPE
// The zeros give the switches a value for the != 0 tests in WindMoveVertex, where an undefined
// name would not compile. This one matters only with the global wind on.
#define AV_WIND_LEGACY_GLOBAL_PRESERVE_SHAPE 0
#endif
#ifndef AV_WIND_LEGACY_BRANCH_1_SIMPLE
#define AV_WIND_LEGACY_BRANCH_1_SIMPLE 0
#endif
#ifndef AV_WIND_LEGACY_BRANCH_1_DIRECTIONAL
#define AV_WIND_LEGACY_BRANCH_1_DIRECTIONAL 0
#endif
#ifndef AV_WIND_LEGACY_BRANCH_1_DIRECTIONAL_FROND
#define AV_WIND_LEGACY_BRANCH_1_DIRECTIONAL_FROND 0
#endif
#ifndef AV_WIND_LEGACY_BRANCH_1_TURBULENCE
#define AV_WIND_LEGACY_BRANCH_1_TURBULENCE 0
#endif
#ifndef AV_WIND_LEGACY_BRANCH_1_WHIP
#define AV_WIND_LEGACY_BRANCH_1_WHIP 0
#endif
#ifndef AV_WIND_LEGACY_BRANCH_1_OSC_COMPLEX
#define AV_WIND_LEGACY_BRANCH_1_OSC_COMPLEX 0
#endif
#ifndef AV_WIND_LEGACY_BRANCH_2_SIMPLE
#define AV_WIND_LEGACY_BRANCH_2_SIMPLE 0
#endif
#ifndef AV_WIND_LEGACY_BRANCH_2_DIRECTIONAL
#define AV_WIND_LEGACY_BRANCH_2_DIRECTIONAL 0
#endif
#ifndef AV_WIND_LEGACY_BRANCH_2_DIRECTIONAL_FROND
#define AV_WIND_LEGACY_BRANCH_2_DIRECTIONAL_FROND 0
#endif
#ifndef AV_WIND_LEGACY_BRANCH_2_TURBULENCE
#define AV_WIND_LEGACY_BRANCH_2_TURBULENCE 0
#endif
#ifndef AV_WIND_LEGACY_BRANCH_2_WHIP
#define AV_WIND_LEGACY_BRANCH_2_WHIP 0
#endif
#ifndef AV_WIND_LEGACY_BRANCH_2_OSC_COMPLEX
#define AV_WIND_LEGACY_BRANCH_2_OSC_COMPLEX 0
#endif
#ifndef AV_WIND_LEGACY_LEAF_RIPPLE_VERTEX_NORMAL_1
#define AV_WIND_LEGACY_LEAF_RIPPLE_VERTEX_NORMAL_1 0
#endif
#ifndef AV_WIND_LEGACY_LEAF_RIPPLE_COMPUTED_1
#define AV_WIND_LEGACY_LEAF_RIPPLE_COMPUTED_1 0
#endif
#ifndef AV_WIND_LEGACY_LEAF_TUMBLE_1
#define AV_WIND_LEGACY_LEAF_TUMBLE_1 0
#endif
#ifndef AV_WIND_LEGACY_LEAF_TWITCH_1
#define AV_WIND_LEGACY_LEAF_TWITCH_1 0
#endif
#ifndef AV_WIND_LEGACY_LEAF_OCCLUSION_1
#define AV_WIND_LEGACY_LEAF_OCCLUSION_1 0
#endif
#ifndef AV_WIND_LEGACY_LEAF_RIPPLE_VERTEX_NORMAL_2
#define AV_WIND_LEGACY_LEAF_RIPPLE_VERTEX_NORMAL_2 0
#endif
#ifndef AV_WIND_LEGACY_LEAF_RIPPLE_COMPUTED_2
#define AV_WIND_LEGACY_LEAF_RIPPLE_COMPUTED_2 0
#endif
#ifndef AV_WIND_LEGACY_LEAF_TUMBLE_2
#define AV_WIND_LEGACY_LEAF_TUMBLE_2 0
#endif
#ifndef AV_WIND_LEGACY_LEAF_TWITCH_2
#define AV_WIND_LEGACY_LEAF_TWITCH_2 0
#endif
#ifndef AV_WIND_LEGACY_LEAF_OCCLUSION_2
#define AV_WIND_LEGACY_LEAF_OCCLUSION_2 0
#endif
#ifndef AV_WIND_LEGACY_FROND_RIPPLE_ONE_SIDED
#define AV_WIND_LEGACY_FROND_RIPPLE_ONE_SIDED 0
#endif
#ifndef AV_WIND_LEGACY_FROND_RIPPLE_TWO_SIDED
#define AV_WIND_LEGACY_FROND_RIPPLE_TWO_SIDED 0
#endif

// Smoothed triangle waves in [-1, 1] with period 1.
vec4 LegacyWave4(vec4 x)
{
    // The wave starts at its low point: x = 0 gives -1, 0.25 gives 0 and 0.5 gives 1. A component
    // passed as 0 therefore comes back as -1, not 0.
    vec4 b = abs(2.0 * fract(x + 0.5) - 1.0);
    return 2.0 * ((3.0 - 2.0 * b) * b * b - 0.5);
}

float LegacyWave(float x)
{
    return LegacyWave4(vec4(x, 0.0, 0.0, 0.0)).x;
}

// The fractional part with the sign of x.
float LegacySignedFrac(float x)
{
    // -1.25 gives -0.25, where fract would give 0.75.
    return x - (x < 0.0 ? ceil(x) : floor(x));
}

// A level's direction packed as three signed fractions. The hundredfold one is taken from the
// fraction, since x * 100 itself keeps too few digits behind the point.
vec3 LegacyUnpackDirection(float x)
{
    float f = LegacySignedFrac(x);
    return WindNormalized(2.0 * (vec3(LegacySignedFrac(x * 0.01), f, LegacySignedFrac(f * 100.0)) - 0.5));
}

// The level's oscillation value; w receives the four wave outputs.
float LegacyOscillation(int n, bool bWhip, bool bComplex, float m, float fPhaseOffset, out vec4 w)
{
    // Level n is 0 or 1 here and owns rows 4 + 2n and 5 + 2n; the leaf rows start at 8 and 11, and
    // fronds use 14.
    vec4 vLevel = g_vWindRow(4 + 2 * n);
    float b = fPhaseOffset + vLevel.x;
    float fWhipInput = 1.0 - m + b;
    float fValue;
    if (bComplex)
    {
        w = LegacyWave4(vec4(b, b * vLevel.w, b * vLevel.w * 0.5, bWhip ? fWhipInput : 0.0));
        float q = w.z * w.y;
        // Two rounds push the product towards -1 or 1 and keep its sign: q = 0.5 gives 0.75, then
        // 0.875.
        float q1 = (1.0 - abs(q)) * q + q;
        float q2 = (1.0 - abs(q)) * q1 + q;
        fValue = q2 * vLevel.z * (1.0 - g_vWindRow(0).w) + (1.0 - vLevel.z) * w.x;
    }
    else
    {
        w = LegacyWave4(vec4(b, b * 0.689, 0.0, fWhipInput));
        // Equals w.x * (1 + w.y): the second, slower wave swells the first between 0 and twice its
        // size.
        fValue = w.x * w.y + w.x;
    }
    if (bWhip)
        fValue *= g_vWindRow(5 + 2 * n).x * w.w * m + 1.0;
    return fValue;
}

float LegacyDirectionalScale(int n, bool bTurbulence, bool bWhip, float fCode, float fSecondSine, vec4 w)
{
    vec4 vLevel = g_vWindRow(5 + 2 * n);
    float u = 1.0;
    if (bTurbulence)
    {
        float A = sin(vLevel.z * g_vWindRow(1).w * 0.1 + fCode);
        float B = sin(fSecondSine * 0.1 + fCode);
        // With vLevel.z from 0 to 1, turbulence only weakens the push: u lies between 1 - vLevel.z
        // and 1.
        u = 1.0 - (B * A) * (B * A) * vLevel.z;
    }
    if (bWhip)
        u += g_vWindRow(0).w * w.w * vLevel.x;
    return u;
}

// One branch level's offset of the point P; the first style switch set decides.
vec3 LegacyLevelOffset(int n, bool bSimple, bool bDirectional, bool bPalm, bool bTurbulence, bool bWhip,
                       bool bComplex, vec3 P, float fWeightAndPhase, float fCode)
{
    if (!(bSimple || bDirectional || bPalm))
        return vec3(0.0);
    // Two values share the float: 500.25 gives the weight 0.5 and the phase offset 25.
    float m = floor(fWeightAndPhase) / 1000.0;
    float o = fract(fWeightAndPhase) * 100.0;
    vec3 d = LegacyUnpackDirection(fCode);
    vec4 vLevel = g_vWindRow(4 + 2 * n);
    vec4 vShape = g_vWindRow(5 + 2 * n);
    vec3 W = g_vWindRow(0).xyz;
    vec4 w;
    float fValue = LegacyOscillation(n, bWhip, bComplex, m, o, w);
    if (bSimple)
        return WindNormalized(d) * (m * fValue * vLevel.y);
    // The tree stands at the origin of its own space.
    if (bDirectional)
    {
        float u = LegacyDirectionalScale(n, bTurbulence, bWhip, fCode, vLevel.x, w);
        return W * (vShape.y * u * m) + d * (m * fValue * vLevel.y);
    }
    float u = LegacyDirectionalScale(n, bTurbulence, bWhip, fCode, o + vLevel.x + o, w);
    vec3 q = P + d * (m * fValue * vLevel.y);
    // Draws the swung point q towards the point in row 1 by the share vShape.y * u * m and returns
    // the shift from P.
    return (g_vWindRow(1).xyz - q) * (vShape.y * u * m) + q - P;
}

vec3 LegacyGlobalMotion(vec3 P)
{
    vec4 vGlobal = g_vWindRow(2);
    vec3 W = g_vWindRow(0).xyz;
    float H = vGlobal.z;
    vec4 w = LegacyWave4(vec4(vGlobal.x, vGlobal.x * 0.8, 0.0, 0.0));
    // Sway starts at a quarter of the height: P.z = 0.625 H gives 0.375 and the top gives 0.75.
    float k = min(1.0, max(0.0, P.z - 0.25 * H) / H);
    // GLSL leaves pow(0, 0) undefined, so the results for k = 0 are set by hand.
    k = k > 0.0 ? pow(k, vGlobal.w) : (vGlobal.w == 0.0 ? 1.0 : 0.0);
    k *= (w.y * w.y + w.x) * vGlobal.y + H * g_vWindRow(3).x;
    vec3 Q = vec3(P.x + k * W.x, P.y + k * W.y, P.z);
#if AV_WIND_LEGACY_GLOBAL_PRESERVE_SHAPE
    float fLength = length(Q);
    if (fLength > 0.0)
        Q *= length(P) / fLength;
#endif
    return Q - P;
}

#if defined(TREE_GEOM_LEAF1) || defined(TREE_GEOM_LEAF2) || defined(TREE_GEOM_FACINGLEAF1) || defined(TREE_GEOM_FACINGLEAF2)
#if defined(TREE_GEOM_LEAF2) || defined(TREE_GEOM_FACINGLEAF2)
#define LEGACY_LEAF_RIPPLE_VERTEX_NORMAL AV_WIND_LEGACY_LEAF_RIPPLE_VERTEX_NORMAL_2
#define LEGACY_LEAF_RIPPLE_COMPUTED AV_WIND_LEGACY_LEAF_RIPPLE_COMPUTED_2
#define LEGACY_LEAF_TUMBLE AV_WIND_LEGACY_LEAF_TUMBLE_2
#define LEGACY_LEAF_TWITCH AV_WIND_LEGACY_LEAF_TWITCH_2
#define LEGACY_LEAF_OCCLUSION AV_WIND_LEGACY_LEAF_OCCLUSION_2
const int knLegacyLeafRow = 11;
#else
#define LEGACY_LEAF_RIPPLE_VERTEX_NORMAL AV_WIND_LEGACY_LEAF_RIPPLE_VERTEX_NORMAL_1
#define LEGACY_LEAF_RIPPLE_COMPUTED AV_WIND_LEGACY_LEAF_RIPPLE_COMPUTED_1
#define LEGACY_LEAF_TUMBLE AV_WIND_LEGACY_LEAF_TUMBLE_1
#define LEGACY_LEAF_TWITCH AV_WIND_LEGACY_LEAF_TWITCH_1
#define LEGACY_LEAF_OCCLUSION AV_WIND_LEGACY_LEAF_OCCLUSION_1
const int knLegacyLeafRow = 8;
#endif

// The ripple and the tumble and twitch of a leaf about its anchor a.
vec3 LegacyLeafMotion(vec3 P, vec3 vNormal, vec3 a, float fWeight, vec3 L, vec3 vRippleDirection)
{
    vec3 W = g_vWindRow(0).xyz;
    vec4 vRipple = g_vWindRow(knLegacyLeafRow);
    vec4 vTumble = g_vWindRow(knLegacyLeafRow + 1);
    vec4 vTwitch = g_vWindRow(knLegacyLeafRow + 2);
    float m = fWeight;
#if LEGACY_LEAF_OCCLUSION
    // A leaf straight above the trunk has no side towards the wind: it counts as half sheltered.
    float e = 0.5;
    float fHorizontal = length(a.xy);
    if (fHorizontal > 0.0)
        e = (1.0 - dot(a.xy / fHorizontal, W.xy)) * 0.5;
    // e is 0 for a leaf on the downwind side and 1 on the windward side, which keeps its full
    // weight; with vRipple.z = 0.4, e = 0.5 leaves 0.7.
    m *= (1.0 - e) * vRipple.z + e;
#endif
    vec3 vOffset = vec3(0.0);
    float c = 10.0 * (a.x + a.y + a.z);
#if LEGACY_LEAF_RIPPLE_VERTEX_NORMAL || LEGACY_LEAF_RIPPLE_COMPUTED
    float x = c + 10.0 * (P.x + P.y + P.z) + vRipple.x;
#if LEGACY_LEAF_RIPPLE_VERTEX_NORMAL
    vec3 D = vNormal;
#else
    vec3 D = vRippleDirection;
#endif
    vOffset += D * (vRipple.y * LegacyWave(x) * m);
#endif
#if LEGACY_LEAF_TUMBLE
    vec3 v = P - a;
    float fLength = length(v);
    if (fLength != 0.0)
    {
        float fPhase = vRipple.w;
        vec4 T = LegacyWave4(vec4(fPhase + c, fPhase * 0.75 - c, fPhase * 0.01 + c, fPhase + c));
        mat3 Ra = WindRotation(L, (T.y * T.y + T.x) * m * vTumble.y);
        float D = clamp(dot(L, W), -1.0, 1.0);
        // With L along or against W the cross product is 0, and the z part then supplies the axis.
        vec3 K = WindNormalized(cross(L, W) + vec3(0.0, 0.0, D));
        // A cubic close to acos(D): pi at -1, pi / 2 at 0 and 0 at 1.
        float fAngle = (D * -0.6981317007977321 * D - 0.8726646259971648) * D + 1.5707963267948966;
        float E = 0.0;
#if LEGACY_LEAF_TWITCH
        float I = vTwitch.y + c;
        vec4 V = LegacyWave4(vec4(c * c + I, 0.87 * I + c, 0.0, 0.0));
        // The lower limit keeps the base of pow above 0.
        float F = max(1e-9, (V.y * V.x * V.y + 1.0) * 0.5);
        E = pow(min(1.0, F), vTwitch.x) * vTumble.w;
#endif
        mat3 Rb = WindRotation(K, (fAngle * vTumble.z + (T.y - T.x * T.x) * vTumble.x + E) * m);
        // Adds the turned vertex's shift from P, at its old distance from the anchor, so that it
        // can be summed with the ripple.
        vOffset += a + WindNormalized(Rb * (Ra * v)) * fLength - P;
    }
#endif
    return vOffset;
}
#endif

vec3 WindMoveVertex(vec3 P, inout vec3 vNormal, vec4 vColor, vec4 w0, vec4 w1, vec4 w2, vec4 w3)
{
    // The parts return shifts that are summed at the end. The global and leaf motions start from
    // the unmoved P, and the normal is read but not turned.
    vec3 vOffset = vec3(0.0);
#if AV_WIND_LEGACY_GLOBAL_WIND
    vOffset += LegacyGlobalMotion(P);
#endif
    // Level 2 sways the point as level 1 left it.
    vec3 vLevel1 = LegacyLevelOffset(0, AV_WIND_LEGACY_BRANCH_1_SIMPLE != 0, AV_WIND_LEGACY_BRANCH_1_DIRECTIONAL != 0,
                                     AV_WIND_LEGACY_BRANCH_1_DIRECTIONAL_FROND != 0,
                                     AV_WIND_LEGACY_BRANCH_1_TURBULENCE != 0, AV_WIND_LEGACY_BRANCH_1_WHIP != 0,
                                     AV_WIND_LEGACY_BRANCH_1_OSC_COMPLEX != 0, P, w0.x, w0.y);
    vec3 vLevel2 = LegacyLevelOffset(1, AV_WIND_LEGACY_BRANCH_2_SIMPLE != 0, AV_WIND_LEGACY_BRANCH_2_DIRECTIONAL != 0,
                                     AV_WIND_LEGACY_BRANCH_2_DIRECTIONAL_FROND != 0,
                                     AV_WIND_LEGACY_BRANCH_2_TURBULENCE != 0, AV_WIND_LEGACY_BRANCH_2_WHIP != 0,
                                     AV_WIND_LEGACY_BRANCH_2_OSC_COMPLEX != 0, P + vLevel1, w0.z, w0.w);
    vOffset += vLevel1 + vLevel2;
#ifdef TREE_GEOM_FROND
    vec4 vFrond = g_vWindRow(14);
    float fScale = vFrond.x * vFrond.z;
#if AV_WIND_LEGACY_FROND_RIPPLE_ONE_SIDED
    // The half with x below 0.5 runs three quarters of a period ahead of the other. One-sided
    // ripple wins if both switches are set.
    float x = in_vTexCoords.y * fScale + (in_vTexCoords.x < 0.5 ? 0.75 : 0.0);
    vOffset += vNormal * (w1.w * LegacyWave(x) * vFrond.y);
#elif AV_WIND_LEGACY_FROND_RIPPLE_TWO_SIDED
    vOffset += w1.xyz * (w1.w * LegacyWave(w2.x * fScale) * vFrond.y);
#endif
#endif
#if defined(TREE_GEOM_LEAF1) || defined(TREE_GEOM_LEAF2) || defined(TREE_GEOM_FACINGLEAF1) || defined(TREE_GEOM_FACINGLEAF2)
    vOffset += LegacyLeafMotion(P, vNormal, in_vAnchor.xyz, w2.y, vec3(w2.zw, w3.x), w3.yzw);
#endif
    return P + vOffset;
}
#define AV_WIND_MOVES_VERTICES 1
#endif
