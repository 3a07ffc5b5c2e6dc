#pragma once

#include "framework/ZelPlugin.h"

#include <QAnyStringView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class ZelMultiProperty;
class ZelProperty;

// Owns an object's properties, finds them by exact key and turns their changes into the object's
// state: a plain change marks the object dirty so that Update runs before the next read; a change
// of an action property runs the action at once.
class ZelPropertyContainer : public ZelPlugin
{
public:
    // Kinds of OnPropertyChanged; a multi-property adding rows passes both of the first two.
    static constexpr int kValueChange = 1;
    static constexpr int kStructureChange = 2;
    static constexpr int kActionChange = 4;

    ZelPropertyContainer();
    ZelPropertyContainer(const ZelPropertyContainer&) = delete;
    ZelPropertyContainer& operator=(const ZelPropertyContainer&) = delete;
    ~ZelPropertyContainer() override;

    // Forwarded to every property.
    void Disconnect() override;

    // Brings the object up to date after property changes; run by Refresh.
    virtual void Update();
    virtual void OnPropertyAction(ZelProperty* pProperty);
    virtual bool AddProperty(ZelProperty* pProperty);
    // Removes the property from the list and destroys it, found or not.
    virtual void DeleteProperty(ZelProperty* pProperty);
    virtual QString GetPropertyDescription(ZelProperty* pProperty);
    virtual QString GetFileFilter(ZelProperty* pProperty);
    // True when a change of the property is a command to run now, not a value to keep.
    virtual bool IsActionProperty(ZelProperty* pProperty);
    virtual bool IsPropertyShown(ZelProperty* pProperty);
    virtual quint32 GetPackedColor();
    // The object whose saved record holds this one's state: an undo step of this object keeps that
    // record. Itself, unless the object only stands for part of another (a handle of a node).
    virtual ZelPropertyContainer* GetUndoSubject() { return this; }

    // Null when AddProperty refuses. Duplicate keys are not checked.
    ZelProperty* CreateProperty(const QString& strName, int nType, int nSaved);
    // Multi-properties keep their rows as ordinary properties of this container. Defined beside
    // the multi-property class, which they construct.
    ZelMultiProperty* CreateMultiProperty(const QString& strName, const QStringList& astrChildPatterns,
                                          const QList<int>& anChildTypes, int nSaved);
    ZelMultiProperty* CreateListProperty(const QString& strName, int nType, int nSaved);

    // Exact, case-sensitive key; the first match wins.
    ZelProperty* FindProperty(QAnyStringView key) const;
    ZelProperty* FindPropertyByEditorName(QAnyStringView name) const;
    // No range test: the caller keeps the index below GetPropertyCount.
    ZelProperty* GetProperty(int nIndex) const { return m_apProperties[size_t(nIndex)]; }
    int GetPropertyCount() const { return int(m_apProperties.size()); }
    // A copy of the list, in creation order or sorted by key.
    void GetProperties(std::vector<ZelProperty*>& apProperties, bool bSorted) const;
    bool IsPropertyNameFree(const ZelProperty* pProperty, const QString& strName) const;
    void MoveProperty(ZelProperty* pProperty, int nIndex);

    // Runs Update once, then clears the dirty bit and every property's changed bit.
    void Refresh();
    void OnPropertyChanged(int nKind, ZelProperty* pProperty);
    void RunPropertyActions(ZelProperty* pProperty);

    bool IsDirty() const { return (m_uFlags & kDirty) != 0; }
    // From the first step of the destructor on, properties treat the container as gone.
    bool IsBeingDestroyed() const { return (m_uFlags & kBeingDestroyed) != 0; }

protected:
    // Bits 4 to 7 of the flag byte belong to subclasses.
    bool GetSubclassFlag(int nBit) const;
    void SetSubclassFlag(int nBit, bool bSet);

private:
    // A property read clears the dirty bit before it refreshes the container.
    friend class ZelProperty;
    void ClearDirty() { m_uFlags &= std::uint8_t(~kDirty); }
    // Points the key at the first property of that name in list order, or drops it.
    void ReindexName(const QString& strName);

    static constexpr std::uint8_t kDirty = 0x01;
    static constexpr std::uint8_t kRefreshing = 0x02;
    static constexpr std::uint8_t kConstructed = 0x04;
    static constexpr std::uint8_t kBeingDestroyed = 0x08;

    std::vector<ZelProperty*> m_apProperties; // owned
    // Key lookups run per node and per frame: the first property of each name, kept current by
    // every add, removal and rename, so that reads never write and stay safe on worker threads.
    QHash<QString, ZelProperty*> m_propertyIndex;
    std::uint8_t m_uFlags = kConstructed;
};
