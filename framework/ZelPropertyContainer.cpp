/*
 * Keeps each property in two places: a vector that owns it and fixes the order, and a hash from a
 * name to the first property bearing it. Adding, deleting and moving change the vector first and
 * then bring the hash into line, so a key lookup needs no walk. Changes arrive through
 * OnPropertyChanged, which marks the container dirty, marks the property changed or runs an
 * action; Refresh later calls Update and clears both marks. Update and the action hook do nothing
 * here, and the query hooks give neutral answers for subclasses to override.
 */
#include "framework/ZelPropertyContainer.h"

#include "framework/ZelInterpColorProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"

#include <QByteArray>

#include <algorithm>
#include <utility>

ZelPropertyContainer::ZelPropertyContainer() = default;

ZelPropertyContainer::~ZelPropertyContainer()
{
    // Set before the application is told, so IsBeingDestroyed already answers true while the sheet
    // lets go.
    m_uFlags |= kBeingDestroyed;
    // While the properties are still there: a sheet showing them lets go first.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ForgetPropertyContainer(this);
    // Taken out of the member first, so nothing a property does while dying can reach the list.
    std::vector<ZelProperty*> apProperties;
    apProperties.swap(m_apProperties);
    // Emptied before the deletes, so a lookup by key made meanwhile finds nothing rather than a
    // dying property.
    m_propertyIndex.clear();
    for (ZelProperty* pProperty : apProperties)
        delete pProperty;
}

void ZelPropertyContainer::Disconnect()
{
    // Goes by index and rereads the size each round, so the loop holds no iterator that a change
    // to the list could invalidate.
    for (size_t i = 0; i < m_apProperties.size(); ++i)
        m_apProperties[i]->Disconnect();
}

void ZelPropertyContainer::Update()
{
}

void ZelPropertyContainer::OnPropertyAction(ZelProperty* pProperty)
{
}

bool ZelPropertyContainer::AddProperty(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    m_apProperties.push_back(pProperty);
    // A second property of the same name joins the list but not the index: with two called "Size",
    // FindProperty gives the first until that one is deleted, and ReindexName then points the key
    // at the second.
    if (!m_propertyIndex.contains(pProperty->GetName()))
        m_propertyIndex.insert(pProperty->GetName(), pProperty);
    return true;
}

// Must run after the list has changed, since it takes the list's present order as the truth;
// insert replaces whatever the key pointed at before.
void ZelPropertyContainer::ReindexName(const QString& strName)
{
    for (ZelProperty* pProperty : m_apProperties)
    {
        if (pProperty->GetName() == strName)
        {
            m_propertyIndex.insert(strName, pProperty);
            return;
        }
    }
    m_propertyIndex.remove(strName);
}

void ZelPropertyContainer::DeleteProperty(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning> ZelPropertyContainer - NULL passed to DeleteProperty\n");
        return;
    }
    // Companions of an interpolated colour go first, while the colour can still name them.
    if (pProperty->IsInterpolatedColor())
        static_cast<ZelInterpColorProperty*>(pProperty)->RemoveSubProperties();
    // Searched only after the companions are gone, because an erase from the vector would
    // invalidate an iterator taken earlier.
    const auto it = std::find(m_apProperties.begin(), m_apProperties.end(), pProperty);
    if (it != m_apProperties.end())
    {
        m_apProperties.erase(it);
        // Needs the property's name, so it has to come before the delete.
        ReindexName(pProperty->GetName());
    }
    // By now neither the list nor the index leads to the property, so nothing that disconnecting
    // sets off can find it here.
    pProperty->Disconnect();
    delete pProperty;
}

QString ZelPropertyContainer::GetPropertyDescription(ZelProperty* pProperty)
{
    if (pProperty != nullptr && pProperty->GetName() == QLatin1String("Reserved:This"))
        return QStringLiteral("Object pointer to this object");
    return QString();
}

QString ZelPropertyContainer::GetFileFilter(ZelProperty* pProperty)
{
    return QString();
}

bool ZelPropertyContainer::IsActionProperty(ZelProperty* pProperty)
{
    return false;
}

bool ZelPropertyContainer::IsPropertyShown(ZelProperty* pProperty)
{
    return true;
}

quint32 ZelPropertyContainer::GetPackedColor()
{
    return 0xFF000000u;
}

ZelProperty* ZelPropertyContainer::CreateProperty(const QString& strName, int nType, int nSaved)
{
    // An interpolated colour makes its companions itself, before it joins the list.
    ZelProperty* pProperty = nType == PT_INTERP_COLOR ? new ZelInterpColorProperty(strName, this, nSaved)
                                                      : new ZelProperty(strName, this, nType, nSaved);
    if (!AddProperty(pProperty))
    {
        // AddProperty is virtual and an override may refuse; the property is in no list then, but
        // DeleteProperty still destroys it, so a refusal leaks nothing.
        DeleteProperty(pProperty);
        return nullptr;
    }
    return pProperty;
}

ZelProperty* ZelPropertyContainer::FindProperty(QAnyStringView key) const
{
    return m_propertyIndex.value(key.toString(), nullptr);
}

ZelProperty* ZelPropertyContainer::FindPropertyByEditorName(QAnyStringView name) const
{
    const QString strName = name.toString();
    for (ZelProperty* pProperty : m_apProperties)
    {
        if (pProperty->GetEditorName() == strName)
            return pProperty;
    }
    return nullptr;
}

void ZelPropertyContainer::GetProperties(std::vector<ZelProperty*>& apProperties, bool bSorted) const
{
    if (!bSorted)
    {
        apProperties = m_apProperties;
        return;
    }
    // Byte order of the UTF-8 keys; each key is converted once, not per comparison.
    std::vector<std::pair<QByteArray, ZelProperty*>> aKeyed;
    aKeyed.reserve(m_apProperties.size());
    for (ZelProperty* pProperty : m_apProperties)
        aKeyed.emplace_back(pProperty->GetName().toUtf8(), pProperty);
    // The sort is not stable, so properties with equal keys may come out in either order.
    std::sort(aKeyed.begin(), aKeyed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    apProperties.clear();
    apProperties.reserve(aKeyed.size());
    for (const auto& keyed : aKeyed)
        apProperties.push_back(keyed.second);
}

// Walks the list instead of asking the index, which knows just the first holder of a name and
// could hide a later duplicate behind pProperty itself. A property's own current name counts as
// free to it.
bool ZelPropertyContainer::IsPropertyNameFree(const ZelProperty* pProperty, const QString& strName) const
{
    for (const ZelProperty* pOther : m_apProperties)
    {
        if (pOther != pProperty && pOther->GetName() == strName)
            return false;
    }
    return true;
}

void ZelPropertyContainer::MoveProperty(ZelProperty* pProperty, int nIndex)
{
    if (nIndex < 0 || size_t(nIndex) >= m_apProperties.size())
        return;
    const auto it = std::find(m_apProperties.begin(), m_apProperties.end(), pProperty);
    if (it == m_apProperties.end() || it - m_apProperties.begin() == nIndex)
        return;
    // The index is the final position, counted after the removal: moving A to 2 in A B C D leaves
    // B C D, then gives B C A D.
    m_apProperties.erase(it);
    m_apProperties.insert(m_apProperties.begin() + nIndex, pProperty);
    // The move may have changed which of several properties with this name comes first.
    ReindexName(pProperty->GetName());
}

void ZelPropertyContainer::Refresh()
{
    // A Refresh reached from within Update returns here instead of recursing.
    if ((m_uFlags & kRefreshing) != 0)
        return;
    m_uFlags |= kRefreshing;
    Update();
    // Cleared after Update, so changes that Update itself reports do not leave the container dirty
    // again.
    m_uFlags &= std::uint8_t(~kDirty);
    // Update has seen which properties changed; from here on they count as seen.
    for (ZelProperty* pProperty : m_apProperties)
        pProperty->SetChanged(false);
    m_uFlags &= std::uint8_t(~kRefreshing);
}

// The kind is a set of bits: 3 marks the container dirty and the property changed, while 4 alone
// runs the action without making the container dirty.
void ZelPropertyContainer::OnPropertyChanged(int nKind, ZelProperty* pProperty)
{
    if ((nKind & (kValueChange | kStructureChange)) != 0)
        m_uFlags |= kDirty;
    if ((nKind & kValueChange) != 0 && pProperty != nullptr)
        pProperty->SetChanged(true);
    if ((nKind & kActionChange) != 0 && pProperty != nullptr)
        RunPropertyActions(pProperty);
}

void ZelPropertyContainer::RunPropertyActions(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return;
    // The owner is asked again: the action may have been withdrawn since the change was reported.
    if (ZelPropertyContainer* pOwner = pProperty->GetContainer(); pOwner != nullptr && pOwner->IsActionProperty(pProperty))
        pOwner->OnPropertyAction(pProperty);
    // The property is used again after its action, so an OnPropertyAction override must leave it
    // alive. It is marked changed even if no action ran.
    pProperty->SetChanged(true);
}

bool ZelPropertyContainer::GetSubclassFlag(int nBit) const
{
    // Bits 0 to 3 hold the container's own state, so they read as false here and SetSubclassFlag
    // ignores them; bit 5, for instance, is mask 0x20.
    if (nBit < 4 || nBit > 7)
        return false;
    return (m_uFlags & (1u << nBit)) != 0;
}

void ZelPropertyContainer::SetSubclassFlag(int nBit, bool bSet)
{
    if (nBit < 4 || nBit > 7)
        return;
    if (bSet)
        m_uFlags |= std::uint8_t(1u << nBit);
    else
        m_uFlags &= std::uint8_t(~(1u << nBit));
}
