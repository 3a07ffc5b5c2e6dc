/*
 * Sets up the corner axis figure as a scene object with a name, a box two units wide, a fixed
 * class GUID and a type key, and keeps it out of the scene's bounds.
 */
#include "scene/helpers/CAxis.h"

#include <cstdint>
#include <cstring>

CAxis::CAxis(CTreeModel* pOwner) : CArborvaneBaseObject(pOwner)
{
    SetName(QStringLiteral("Axis"));
    SetBoundingBox(SBox(SVector3(1.0f, 1.0f, 1.0f), SVector3(-1.0f, -1.0f, -1.0f)));
}

CAxis::~CAxis() = default;

SGUID CAxis::GetClassId() const
{
    static const std::uint64_t s_auWords[2] = {0x47269a458f4a48d1ull, 0xc32210143cedd6afull};
    SGUID guid;
    std::memcpy(&guid, s_auWords, sizeof(guid));
    return guid;
}

QString CAxis::GetTypeKey() const
{
    return QStringLiteral("Axis");
}

bool CAxis::CountsForBounds() const
{
    return false;
}

bool CAxis::Supports3DRendering() const
{
    return true;
}

bool CAxis::IsPlacedFirst() const
{
    return true;
}
