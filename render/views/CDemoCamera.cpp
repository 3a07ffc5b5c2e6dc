#include "render/views/CDemoCamera.h"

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
