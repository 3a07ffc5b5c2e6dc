#pragma once

#include "framework/SGUID.h"
#include "framework/ZelBase.h"

#include <QStringList>

#include <cstdint>

class ZelTexture;

// An object with a stable identity, a selection flag and the display hooks of the scene.
class ZelSandboxIcon : public ZelBase
{
public:
    // Screen-space rectangle; empty when the minimum lies above the maximum.
    struct SRect
    {
        float m_fMinX;
        float m_fMinY;
        float m_fMaxX;
        float m_fMaxY;
    };

    ZelSandboxIcon();
    ~ZelSandboxIcon() override;

    virtual void CreateDisplayResources();
    virtual void ReleaseDisplayResources();
    virtual void ApplyDrawColor();
    virtual void Reserved10();
    virtual void Reserved11();
    virtual ZelTexture* GetIconTexture();
    virtual QString GetTypeName() const;
    // Four floats: red, green, blue, alpha.
    virtual const float* GetColor() const;
    virtual void* Reserved15() const;
    virtual void Reserved16();
    virtual SRect Reserved17() const;
    virtual void SetSelected(bool bSelected);
    virtual bool GetStateBit() const;
    virtual void SetStateBit(bool bSet);
    virtual void Reserved21();
    virtual bool Reserved22() const;
    virtual QStringList& Reserved23();
    virtual void Reserved24();

    bool IsSelected() const { return (m_uFlags & kSelected) != 0; }
    // Flips the flag without the bookkeeping of an overridden SetSelected.
    void ToggleSelected() { m_uFlags ^= kSelected; }
    // Assigns a new identifier on first request; safe from OpenMP workers.
    const SGUID& GetGUID();
    // Documents give objects read back from a file or snapshot the identifier they had there.
    void SetGUID(const SGUID& guid) { m_sGUID = guid; }

private:
    static constexpr std::uint8_t kSelected = 0x01;
    static constexpr std::uint8_t kStateBit = 0x02;

    std::uint8_t m_uFlags = kStateBit;
    SGUID m_sGUID;
};
