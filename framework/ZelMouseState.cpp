/*
 * Keeps the pointer position, the event's button and the held buttons in a private block owned by
 * one mouse state alone, so changing a copy leaves its source as it was. The navigation query is
 * the exception: it ignores this block and asks the application.
 */
#include "framework/ZelMouseState.h"

#include "framework/ZelSysApp.h"

class ZelMouseStateDef
{
public:
    std::uint8_t m_auDown[3] = {0, 0, 0};
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    std::int32_t m_nFirst = 0;
    std::int32_t m_nSecond = 0;
    int m_nButton = ZelMouseState::kNone;
};

ZelMouseState::ZelMouseState() : m_pDef(std::make_unique<ZelMouseStateDef>())
{
}

// The force flags lie in the object and the rest in the private block, so both parts are copied. A
// unique_ptr cannot be copied, hence the new block filled from the other's.
ZelMouseState::ZelMouseState(const ZelMouseState& other)
    : m_uForceRotate(other.m_uForceRotate), m_uForcePan(other.m_uForcePan), m_pDef(std::make_unique<ZelMouseStateDef>(*other.m_pDef))
{
}

ZelMouseState& ZelMouseState::operator=(const ZelMouseState& other)
{
    if (this != &other)
    {
        m_uForceRotate = other.m_uForceRotate;
        m_uForcePan = other.m_uForcePan;
        *m_pDef = *other.m_pDef;
    }
    return *this;
}

ZelMouseState::~ZelMouseState() = default;

void ZelMouseState::SetPosition(float fX, float fY)
{
    m_pDef->m_fX = fX;
    m_pDef->m_fY = fY;
}

void ZelMouseState::GetPosition(float& fX, float& fY) const
{
    fX = m_pDef->m_fX;
    fY = m_pDef->m_fY;
}

int ZelMouseState::GetX() const
{
    return int(m_pDef->m_fX);
}

int ZelMouseState::GetY() const
{
    return int(m_pDef->m_fY);
}

void ZelMouseState::SetButton(int nButton)
{
    m_pDef->m_nButton = nButton;
}

int ZelMouseState::GetButton() const
{
    return m_pDef->m_nButton;
}

void ZelMouseState::SetButtonDown(int nIndex, bool bDown)
{
    if (nIndex >= 0 && nIndex < 3)
        m_pDef->m_auDown[nIndex] = bDown ? 1 : 0;
}

bool ZelMouseState::IsButtonDown(int nIndex) const
{
    return nIndex >= 0 && nIndex < 3 && m_pDef->m_auDown[nIndex] != 0;
}

bool ZelMouseState::IsNavigating(int nKind) const
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Without an application object the answer is false.
    return pApp != nullptr && pApp->GetInteractionState(nKind);
}
