/*
 * Picks the current camera and turns its lens and placement into the projection and model-view
 * matrices of a view. ResolveCurrentCamera gives a node index or a negative number for a built-in
 * view, and EvaluateCamera follows that split all the way through. Lens values come from the
 * camera's properties, some with curves of the current layer on top, while the placement comes
 * from GlobalTransform. The work is done in doubles and narrowed to float on output.
 */
#include "export/fbx/CFbxSceneLoader.h"

#include <cmath>

namespace
{
constexpr double kdFbxCameraPi = 3.14159265358979323846;
// Half the height of an orthographic view, in scene units.
constexpr double kdOrthographicExtent = 178.0;

using CameraSVec = std::array<double, 3>;

CameraSVec CameraSub(const CameraSVec& a, const CameraSVec& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

CameraSVec CameraCrossOf(const CameraSVec& a, const CameraSVec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double CameraLengthOf(const CameraSVec& a)
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

// A zero vector comes back unchanged instead of being divided by zero.
CameraSVec CameraUnit(const CameraSVec& a)
{
    const double d = CameraLengthOf(a);
    return d > 0.0 ? CameraSVec{a[0] / d, a[1] / d, a[2] / d} : a;
}

double CameraRadians(double dDegrees)
{
    return dDegrees * kdFbxCameraPi / 180.0;
}

double CameraDegrees(double dRadians)
{
    return dRadians * 180.0 / kdFbxCameraPi;
}

// The built-in views: eye and up, all aimed at the origin; only the first is a perspective.
struct CameraSProducerView
{
    CameraSVec m_eye;
    CameraSVec m_up;
};
// Indexed by -1 - nCamera, so camera -2 picks entry 1 with its eye at (0, 0, 400). The order must
// match the numbers FindDefaultCamera returns. The two views along z take y as up, because an up
// vector parallel to the view direction would make the cross product in CameraLookAt vanish.
const CameraSProducerView s_aCameraProducerViews[] = {
    {{0, -400, 100}, {0, 0, 1}}, {{0, 0, 400}, {0, 1, 0}}, {{0, 0, -400}, {0, 1, 0}}, {{0, -400, 0}, {0, 0, 1}},
    {{0, 400, 0}, {0, 0, 1}},    {{400, 0, 0}, {0, 0, 1}}, {{-400, 0, 0}, {0, 0, 1}},
};

// The fixed-function look-at matrix.
SFbxMatrix CameraLookAt(const CameraSVec& eye, const CameraSVec& centre, const CameraSVec& up)
{
    // The up vector need not be perpendicular to the view, since u is rebuilt from s and f. For an
    // eye at (0, -400, 0) aimed at the origin with z up, f is (0, 1, 0), s is (1, 0, 0) and u is
    // (0, 0, 1).
    const CameraSVec f = CameraUnit(CameraSub(centre, eye));
    const CameraSVec s = CameraUnit(CameraCrossOf(f, up));
    const CameraSVec u = CameraCrossOf(s, f);
    SFbxMatrix m;
    for (int c = 0; c < 3; ++c)
    {
        m.At(0, c) = s[std::size_t(c)];
        m.At(1, c) = u[std::size_t(c)];
        m.At(2, c) = -f[std::size_t(c)];
    }
    // The eye moves to the origin before the axes turn. In the example above, the scene origin
    // lands at z = -400, in front of a viewer who looks along negative z.
    return m * SFbxMatrix::Translation({-eye[0], -eye[1], -eye[2]});
}

void CameraCopyMatrix(const SFbxMatrix& from, SMatrix4x4& to)
{
    // Both keep the fixed-function order.
    for (int i = 0; i < 16; ++i)
        to.m_afData[i] = float(from.m_ad[std::size_t(i)]);
}
} // namespace

// The result is a valid node index or a built-in view, never INT_MIN, so EvaluateCamera can index
// its tables with it directly. Without a usable camera it falls back to -1, the perspective view.
int CFbxSceneLoader::ResolveCurrentCamera() const
{
    const int nDefault = FindDefaultCamera();
    if (nDefault < 0 && nDefault != std::numeric_limits<int>::min())
        return nDefault;
    if (m_strDefaultCamera == "Camera Switcher")
    {
        for (std::size_t n = 1; n < m_aNodes.size(); ++n)
        {
            if (m_aNodes[n].m_eAttribute != SFbxNode::CameraSwitcher || m_aNodes[n].m_nParent < 0)
                continue;
            // Without a curve the switcher shows the first camera.
            long long nIndex = 0;
            const int nAttribute = m_aNodes[n].m_nAttributeObject;
            if (HasCurve(nAttribute, "Camera Index", m_nCurrentLayer))
            {
                const double d =
                    EvaluateProperty(nAttribute, "Camera Index", m_nCurrentLayer, m_nCurrentTime, {0, 0, 0})[0];
                // Curve values count cameras from 1: a value of 2 becomes index 1, the second
                // camera. The limit of 1e9 keeps the cast defined, and a value of 0 gives -1,
                // which selects the perspective view below.
                nIndex = std::isfinite(d) && std::fabs(d) < 1e9 ? (long long)(d)-1 : -1;
            }
            if (nIndex < 0 || nIndex >= (long long)(m_anCameraNodes.size()))
                return -1;
            return m_anCameraNodes[std::size_t(nIndex)];
        }
        return -1;
    }
    return nDefault == std::numeric_limits<int>::min() ? -1 : nDefault;
}

// Returns false and leaves the view untouched unless a scene is loaded. The film and lens come
// first, then the placement, then the projection, which needs the plane scale found with the
// placement.
bool CFbxSceneLoader::EvaluateCamera(float fScale, SCameraView& view)
{
    if (m_eStatus != Loaded)
        return false;
    const int nCamera = ResolveCurrentCamera();
    const bool bProducer = nCamera < 0;
    // An empty object stands in for built-in views, so the property reads below fall back to the
    // defaults written next to them.
    const SFbxSceneObject none;
    const int nAttribute = bProducer ? -1 : m_aNodes[std::size_t(nCamera)].m_nAttributeObject;
    const SFbxSceneObject& camera = bProducer ? none : m_aObjects[std::size_t(nAttribute)];
    const int nLayer = m_nCurrentLayer;
    const std::int64_t t = m_nCurrentTime;
    // Reads a single-valued property at the current time, with the curves of the current stack's
    // first layer only; without a curve it gives the static value.
    auto Animated = [&](const char* pName, double dDefault) {
        return EvaluateProperty(nAttribute, pName, nLayer, t, {dDefault, 0, 0})[0];
    };

    // Lens values at the time, from the file's values and their curves; the scene keeps its own.
    const std::int64_t nApertureMode = camera.GetInt("ApertureMode", 2);
    double dFilmWidth = camera.GetDouble("FilmWidth", 0.816);
    double dFilmHeight = camera.GetDouble("FilmHeight", 0.612);
    double dFieldOfView = Animated("FieldOfView", 25.114999);
    double dFocalLength = camera.GetDouble("FocalLength", 34.89327);
    // Film sizes are in inches and focal lengths in millimetres, hence the 25.4. A width of 0.816
    // is 20.73 mm, and with a focal length of 34.89 the angle comes to about 33.1 degrees.
    auto HorizontalAngleOf = [&](double dFocal) {
        return dFocal > 0.0 ? CameraDegrees(2.0 * std::atan(dFilmWidth * 25.4 * 0.5 / dFocal)) : 0.0;
    };
    if (nApertureMode == 3)
    {
        const double dAnimated = Animated("FocalLength", dFocalLength);
        // An animated focal length of zero has no angle, so the static one is kept.
        if (HasCurve(nAttribute, "FocalLength", nLayer) && dAnimated != 0.0)
            dFocalLength = dAnimated;
        dFieldOfView = HorizontalAngleOf(dFocalLength);
    }
    const double dOldX = camera.GetDouble("FieldOfViewX", 40.0);
    const double dOldY = camera.GetDouble("FieldOfViewY", 40.0);
    const double dFieldOfViewY = Animated("FieldOfViewY", dOldY);
    if (nApertureMode == 0)
    {
        const double dNewX = Animated("FieldOfViewX", dOldX);
        const double dTanOldX = std::tan(CameraRadians(dOldX) * 0.5);
        const double dTanOldY = std::tan(CameraRadians(dOldY) * 0.5);
        if (dTanOldX != 0.0 && dTanOldY != 0.0)
        {
            // Film size goes with the tangent of half the angle. Going from 40 to 60 degrees
            // multiplies the width by 0.577 / 0.364, about 1.59. Without curves both factors are 1
            // and the film keeps its size.
            dFilmWidth *= std::tan(CameraRadians(dNewX) * 0.5) / dTanOldX;
            dFilmHeight *= std::tan(CameraRadians(dFieldOfViewY) * 0.5) / dTanOldY;
        }
    }
    const double dRoll = Animated("Roll", 0.0);

    // Eye, centre and up.
    CameraSVec eye;
    CameraSVec centre;
    CameraSVec up = {0, 0, 1};
    double dPlaneScale = 1.0;
    if (bProducer)
    {
        const CameraSProducerView& producer = s_aCameraProducerViews[std::size_t(-1 - nCamera)];
        eye = producer.m_eye;
        centre = {0, 0, 0};
        up = producer.m_up;
    }
    else
    {
        const SFbxMatrix matGlobal = GlobalTransform(nCamera, t);
        eye = matGlobal.GetTranslation();
        const int nTarget = m_aNodes[std::size_t(nCamera)].m_nTarget;
        // With a target the up vector stays at world z; only the free camera below takes it from
        // its node's rotation.
        if (nTarget > 0)
            centre = GlobalTransform(nTarget, t).GetTranslation();
        else
        {
            // Cameras look along their node's x axis with y up.
            const SFbxMatrix matRotation = matGlobal.RotationPart();
            double dDistance = CameraLengthOf(CameraSub(camera.GetVector("InterestPosition", {0, 0, 0}), eye));
            // An interest point on the eye would leave no direction to look in.
            if (!(dDistance > 0.0) || !std::isfinite(dDistance))
                dDistance = 1.0;
            const CameraSVec forward = matRotation.TransformDirection({1, 0, 0});
            for (std::size_t c = 0; c < 3; ++c)
                centre[c] = forward[c] * dDistance + eye[c];
            up = matRotation.TransformDirection({0, 1, 0});
        }
        // The length of the node's third axis is its scale along z, so a node scaled by 2 moves a
        // near plane of 10 to 20.
        dPlaneScale = CameraLengthOf({matGlobal.At(0, 2), matGlobal.At(1, 2), matGlobal.At(2, 2)});
    }
    for (int c = 0; c < 3; ++c)
    {
        eye[std::size_t(c)] *= fScale;
        centre[std::size_t(c)] *= fScale;
    }
    const CameraSVec forward = CameraUnit(CameraSub(centre, eye));
    const CameraSVec right = CameraUnit(CameraCrossOf(forward, up));
    const double r = CameraRadians(dRoll);
    // Tips the up vector towards the right: a roll of 90 degrees makes the old right the new up.
    // CameraLookAt squares the result against the view direction.
    for (int c = 0; c < 3; ++c)
        up[std::size_t(c)] = up[std::size_t(c)] * std::cos(r) + right[std::size_t(c)] * std::sin(r);

    const double dNear = camera.GetDouble("NearPlane", 10.0) * dPlaneScale;
    const double dFar = camera.GetDouble("FarPlane", 4000.0) * dPlaneScale;
    const double dPixelRatio = camera.GetDouble("PixelAspectRatio", 1.0);
    const bool bOrthographic = bProducer ? nCamera != -1 : camera.GetInt("CameraProjectionType", 0) != 0;
    SFbxMatrix matProjection;
    if (bOrthographic)
    {
        const double w = m_nWindowWidth;
        const double h = m_nWindowHeight;
        double dLeft, dRight, dBottom, dTop;
        // The shorter window side spans the fixed extent and the longer one grows with it. For 720
        // by 486 and a pixel ratio of 1, the height runs from -178 to 178 and the width from about
        // -263.7 to 263.7.
        if (w < h)
        {
            dLeft = -kdOrthographicExtent * dPixelRatio;
            dRight = kdOrthographicExtent * dPixelRatio;
            dBottom = -kdOrthographicExtent * h / w;
            dTop = kdOrthographicExtent * h / w;
        }
        else
        {
            // The pixel ratio as it is: a ratio below one must still give a view of some width.
            const double dWidth = w * dPixelRatio;
            dLeft = -kdOrthographicExtent * dWidth / h;
            dRight = kdOrthographicExtent * dWidth / h;
            dBottom = -kdOrthographicExtent;
            dTop = kdOrthographicExtent;
        }
        matProjection.At(0, 0) = 2.0 / (dRight - dLeft);
        matProjection.At(1, 1) = 2.0 / (dTop - dBottom);
        matProjection.At(2, 2) = -2.0 / (dFar - dNear);
        matProjection.At(0, 3) = -(dRight + dLeft) / (dRight - dLeft);
        matProjection.At(1, 3) = -(dTop + dBottom) / (dTop - dBottom);
        matProjection.At(2, 3) = -(dFar + dNear) / (dFar - dNear);
        // Lens slots 4 and 5, the view's width and height, are written only here, and slot 0, the
        // vertical angle, only for a perspective. Readers must check m_bOrthographic first.
        view.m_afLens[4] = float(dRight - dLeft);
        view.m_afLens[5] = float(dTop - dBottom);
        view.m_afLens[1] = view.m_afLens[5] > 0.0f ? view.m_afLens[4] / view.m_afLens[5] : 1.0f;
    }
    else
    {
        const double X = camera.GetDouble("AspectWidth", 320.0);
        const double Y = camera.GetDouble("AspectHeight", 200.0);
        double dAspect = 1.333333;
        // Mode 1 takes the width value as the ratio itself. Mode 0 divides the two, so the
        // defaults give 320 / 200 = 1.6. An unknown mode keeps about 4:3.
        switch (camera.GetInt("AspectRatioMode", 0))
        {
        case 0:
            dAspect = X / Y;
            break;
        case 1:
            dAspect = X;
            break;
        case 2:
            dAspect = dPixelRatio * X / Y;
            break;
        case 3:
            dAspect = dPixelRatio / Y;
            break;
        case 4:
            dAspect = dPixelRatio * X;
            break;
        default:
            break;
        }
        double H = dFilmHeight;
        double W = dFilmWidth * camera.GetDouble("FilmSqueezeRatio", 1.0);
        double dRatio = H / W;
        // q is the picture's height over width and dRatio the film's; a fit changes one film side
        // until they agree. With the default film of 0.816 by 0.612 and an aspect of 1.6, q is
        // 0.625: the vertical fit makes W 0.979, the horizontal one makes H 0.51.
        double q = 1.0 / dAspect;
        auto FitVertical = [&] {
            W = H / q;
            dRatio = H / W;
        };
        auto FitHorizontal = [&] {
            H = W * q;
            dRatio = H / W;
        };
        switch (camera.GetInt("GateFit", 0))
        {
        case 1:
            FitVertical();
            break;
        case 2:
            FitHorizontal();
            break;
        case 3:
            // Picks the fit that shrinks the film. A film ratio of 0.75 against 0.625 keeps the
            // width and cuts the height.
            if (dRatio > q)
                FitHorizontal();
            else if (dRatio < q)
                FitVertical();
            break;
        case 4:
            if (W > H)
                H = W * q;
            else
                W = H / q;
            dRatio = H / W;
            break;
        case 5:
            // Here the picture yields instead: the final aspect is the film's own, 1 / 0.75 or
            // about 1.33 for the default film.
            q = dRatio;
            break;
        default:
            break;
        }
        dAspect = 1.0 / q;
        double dVertical = 0.0;
        switch (nApertureMode)
        {
        case 2:
            dVertical = dFieldOfView;
            break;
        case 1:
        case 3:
            // The angle is horizontal in these modes, and tangents, not angles, scale with the
            // film's sides. At 33.1 degrees and a ratio of 0.75 the vertical angle is about 25.1.
            dVertical = CameraDegrees(2.0 * std::atan(std::tan(CameraRadians(dFieldOfView) * 0.5) * dRatio));
            break;
        case 0:
            dVertical = dFieldOfViewY;
            break;
        default:
            break;
        }
        // The picture is 2 units wide after projection, so an offset of a tenth of the film width
        // shifts it by 0.2 the other way.
        const double dOffsetX = -2.0 * camera.GetDouble("FilmOffsetX", 0.0) / W;
        const double dOffsetY = -2.0 * camera.GetDouble("FilmOffsetY", 0.0) / H;
        const double f = 1.0 / std::tan(CameraRadians(dVertical) * 0.5);
        SFbxMatrix matPerspective;
        matPerspective.At(0, 0) = f / dAspect;
        matPerspective.At(1, 1) = f;
        // Depth runs from -1 at the near plane to 1 at the far one. With planes at 10 and 4000, a
        // point at z = -10 gets a depth of -10 and a w of 10, which divides to -1.
        matPerspective.At(2, 2) = (dFar + dNear) / (dNear - dFar);
        matPerspective.At(2, 3) = 2.0 * dFar * dNear / (dNear - dFar);
        matPerspective.At(3, 2) = -1.0;
        matPerspective.At(3, 3) = 0.0;
        // Multiplied from the left, the offset is scaled by w and so comes out of the perspective
        // divide as the same shift at every depth.
        matProjection = SFbxMatrix::Translation({dOffsetX, dOffsetY, 0.0}) * matPerspective;
        view.m_afLens[0] = float(dVertical);
        view.m_afLens[1] = float(dAspect);
    }
    view.m_afLens[2] = float(dNear);
    view.m_afLens[3] = float(dFar);
    view.m_bOrthographic = bOrthographic;
    CameraCopyMatrix(matProjection, view.m_matProjection);
    CameraCopyMatrix(CameraLookAt(eye, centre, up), view.m_matModelView);
    return true;
}
