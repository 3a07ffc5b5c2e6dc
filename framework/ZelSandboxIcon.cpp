#include "framework/ZelSandboxIcon.h"

#include "framework/ZelSysApp.h"

#include <QUuid>

ZelSandboxIcon::ZelSandboxIcon() = default;

ZelSandboxIcon::~ZelSandboxIcon() = default;

void ZelSandboxIcon::CreateDisplayResources()
{
}

void ZelSandboxIcon::ReleaseDisplayResources()
{
}

void ZelSandboxIcon::ApplyDrawColor()
{
}

ZelTexture* ZelSandboxIcon::GetIconTexture()
{
    return nullptr;
}

QString ZelSandboxIcon::GetTypeName() const
{
    return QString();
}

const float* ZelSandboxIcon::GetColor() const
{
    static const float s_afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    return s_afWhite;
}

void ZelSandboxIcon::SetSelected(bool bSelected)
{
    if (bSelected)
        m_uFlags |= kSelected;
    else
        m_uFlags &= std::uint8_t(~kSelected);
}

bool ZelSandboxIcon::GetStateBit() const
{
    return (m_uFlags & kStateBit) != 0;
}

void ZelSandboxIcon::SetStateBit(bool bSet)
{
    if (bSet)
        m_uFlags |= kStateBit;
    else
        m_uFlags &= std::uint8_t(~kStateBit);
}

const SGUID& ZelSandboxIcon::GetGUID()
{
    // One lock for every object and thread: two workers asking for the same object's identifier
    // must see the same value, and the application's generator need not be thread-safe.
#pragma omp critical(ZelSandboxIconGUID)
    {
        if (m_sGUID.IsNull())
        {
            if (ZelSysApp* pApp = ZelSysApp::Get())
            {
                m_sGUID = pApp->CreateGUID();
            }
            else
            {
                // Without an application (tools, early start-up) an identifier is still needed.
                const QUuid uuid = QUuid::createUuid();
                m_sGUID.m_nData1 = uuid.data1;
                m_sGUID.m_nData2 = uuid.data2;
                m_sGUID.m_nData3 = uuid.data3;
                for (int i = 0; i < 8; ++i)
                    m_sGUID.m_anData4[i] = uuid.data4[i];
            }
        }
    }
    return m_sGUID;
}

bool ZelSandboxIcon::ExecuteCommand(const QString& /*strCommand*/, const std::vector<std::int32_t>& /*anArguments*/)
{
    return false;
}

const QStringList& ZelSandboxIcon::GetCommandList() const
{
    static const QStringList s_astrNone;
    return s_astrNone;
}
