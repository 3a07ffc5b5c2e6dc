#include "render/views/CDemoCamera.h"

#include "framework/SBox.h"
#include "framework/SMatrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CDemoCamera::CDemoCamera()
{
    SetName(QStringLiteral("Demo camera"));
    CreateTransformProperties(true, true, true);
    SetBoundingBox(SBox());
}

CDemoCamera::~CDemoCamera() = default;

SGUID CDemoCamera::GetClassId() const
{
    // Its own identifier: a document must not read a demo camera back as a navigable one.
    static const std::uint8_t s_auBytes[16] = {0x3b, 0x5f, 0x0c, 0x82, 0x6e, 0x19, 0x4d, 0x27,
                                               0x9a, 0x41, 0xd8, 0x63, 0x0f, 0xb2, 0x75, 0xe4};
    SGUID guid;
    std::memcpy(&guid, s_auBytes, sizeof(guid));
    return guid;
}

QString CDemoCamera::GetTypeKey() const
{
    return QStringLiteral("Demo camera");
}

void CDemoCamera::FillViewRecord(SCameraView& view)
{
    FillViewFromPlacement(view, 45.0f);
}

void CDemoCamera::Advance(float fTime, const SBox& box)
{
    const bool bValid = box.IsValid();
    const SVector3 vecCentre = bValid ? (box.m_vecMin + box.m_vecMax) * 0.5f : SVector3(0.0f, 0.0f, 0.0f);
    const SVector3 vecSize = bValid ? box.m_vecMax - box.m_vecMin : SVector3(10.0f, 10.0f, 10.0f);
    const float fSize = std::max({vecSize.x, vecSize.y, vecSize.z, 0.001f});
    // One turn (2 pi) in 40 seconds; the height swings in a slower rhythm so the path never repeats
    // exactly.
    const float fAngle = fTime * 0.15707963f;
    const float fDistance = 1.25f * fSize;
    const SVector3 vecEye(vecCentre.x + fDistance * std::cos(fAngle), vecCentre.y + fDistance * std::sin(fAngle),
                          vecCentre.z + 0.35f * fSize * std::sin(0.37f * fAngle) + 0.15f * fSize);
    SMatrix4x4 matView;
    matView.SetIdentity();
    matView.LookAt(vecEye, vecCentre, SVector3(0.0f, 0.0f, 1.0f));
    if (matView.Invert())
        SetMatrix(matView);
}
