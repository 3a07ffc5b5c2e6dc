#pragma once

#include <cstdint>
#include <memory>

class ZelMouseStateDef;

// The mouse as the viewport hands it to a display system's handlers: buttons held, the button of the
// event and the pointer in window pixels with the origin at the bottom-left.
class ZelMouseState
{
public:
    // Button codes; kNone while no button is involved.
    static constexpr int kLeft = 0;
    static constexpr int kMiddle = 1;
    static constexpr int kRight = 2;
    static constexpr int kNone = 4;

    ZelMouseState();
    ZelMouseState(const ZelMouseState& other);
    ZelMouseState& operator=(const ZelMouseState& other);
    ~ZelMouseState(); // defined where ZelMouseStateDef is complete

    void SetPosition(float fX, float fY);
    void GetPosition(float& fX, float& fY) const;
    // Truncated toward zero.
    int GetX() const;
    int GetY() const;
    void SetButton(int nButton);
    int GetButton() const;
    // An index outside 0 to 2 is ignored, and answers false.
    void SetButtonDown(int nIndex, bool bDown);
    bool IsButtonDown(int nIndex) const;
    // Whether the buttons and keys held now mean camera navigation of the kind (0, 1 or 2).
    bool IsNavigating(int nKind) const;
    // Synthetic moves (a view's automatic motion) force a rotate or a pan whatever is held.
    void SetForceRotate(bool bForce) { m_uForceRotate = bForce ? 1 : 0; }
    bool IsForceRotate() const { return m_uForceRotate != 0; }
    void SetForcePan(bool bForce) { m_uForcePan = bForce ? 1 : 0; }
    bool IsForcePan() const { return m_uForcePan != 0; }

private:
    std::uint8_t m_uForceRotate = 0;
    std::uint8_t m_uForcePan = 0;
    std::unique_ptr<ZelMouseStateDef> m_pDef;
};
