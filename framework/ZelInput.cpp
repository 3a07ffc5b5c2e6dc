#include "framework/ZelInput.h"

class ZelInputDef
{
public:
    explicit ZelInputDef(ZelInput* pOwner) : m_pOwner(pOwner) {}
    ~ZelInputDef() { m_pOwner = nullptr; }

    const float* GetColor() const
    {
        static const float s_afColor[4] = {1.0f, 0.5f, 0.5f, 1.0f};
        return s_afColor;
    }

    ZelInput* m_pOwner;
};

ZelInput::ZelInput() : m_pDef(std::make_unique<ZelInputDef>(this))
{
}

ZelInput::~ZelInput() = default;

const float* ZelInput::GetColor() const
{
    return m_pDef->GetColor();
}

bool ZelInput::CountsForBounds() const
{
    return false;
}

int ZelInput::GetObjectKind() const
{
    return 2;
}
