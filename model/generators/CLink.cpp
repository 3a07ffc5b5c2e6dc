#include "model/generators/CLink.h"

#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"

#include <cstring>

CLink::CLink(CTreeModel* pModel) : CArborvaneBaseObject(pModel)
{
}

CLink::~CLink() = default;

void CLink::Disconnect()
{
    // The target no longer grows on the source: its hand-drawn spines would hang in the air.
    if (m_pTarget && GetOwner())
        m_pTarget->ClearHandDrawn(*GetOwner());
    if (m_pSource)
        m_pSource->MarkPropertiesChanged(false);
    ZelPropertyContainer::Disconnect();
}

SGUID CLink::GetClassId() const
{
    // Two 64-bit words, low word first, as they lie in memory.
    static const std::uint64_t s_auWords[2] = {0x4c57015491f591deull, 0x4f90199159c83887ull};
    SGUID guid;
    std::memcpy(&guid, s_auWords, sizeof(guid));
    return guid;
}

QString CLink::GetTypeKey() const
{
    return QStringLiteral("Link");
}

void CLink::SetSource(CGenerator* pSource)
{
    m_pSource = pSource;
    UpdateName();
}

void CLink::SetTarget(CGenerator* pTarget)
{
    m_pTarget = pTarget;
    UpdateName();
}

CGenerator* CLink::GetSource() const
{
    return m_pSource;
}

CGenerator* CLink::GetTarget() const
{
    return m_pTarget;
}

void CLink::UpdateName()
{
    QString strName;
    if (m_pSource)
        strName = m_pSource->GetName() + QStringLiteral("->");
    if (m_pTarget)
        strName += m_pTarget->GetName();
    SetName(strName);
}
