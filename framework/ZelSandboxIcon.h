#pragma once

#include "framework/SGUID.h"
#include "framework/ZelBase.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class ZelTexture;

// An object with a stable identity, a selection flag and the display hooks of the scene.
class ZelSandboxIcon : public ZelBase
{
public:
    ZelSandboxIcon();
    ~ZelSandboxIcon() override;

    virtual void CreateDisplayResources();
    virtual void ReleaseDisplayResources();
    virtual void ApplyDrawColor();
    virtual ZelTexture* GetIconTexture();
    virtual QString GetTypeName() const;
    // Four floats: red, green, blue, alpha.
    virtual const float* GetColor() const;
    virtual void SetSelected(bool bSelected);
    virtual bool GetStateBit() const;
    virtual void SetStateBit(bool bSet);
    // A small text-command interface: a command name with numeric arguments. Objects accept nothing
    // and list nothing unless they say otherwise.
    virtual bool ExecuteCommand(const QString& strCommand, const std::vector<std::int32_t>& anArguments);
    // Every accepted command written as its signature.
    virtual const QStringList& GetCommandList() const;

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
