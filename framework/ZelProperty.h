#pragma once

#include "framework/ZelBase.h"
#include "framework/ZelPropertyValue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class ZelPropertyContainer;

// Type codes of properties. Documents store the numbers, so they never change.
enum EPropertyType : int
{
    PT_UNINITIALIZED = 0,
    PT_BOOLEAN = 2,
    PT_INTEGER = 3,
    PT_REAL = 4,
    PT_STRING = 6,
    PT_FILENAME = 7,
    PT_FOLDER = 8,
    PT_COLOR = 9,
    PT_INTERP_COLOR = 10,
    PT_INPUT_OBJECT = 16,
    PT_DISPLAY_OBJECT = 17,
    PT_DISPLAY_SYSTEM = 18,
    PT_MANIPULATOR_OBJECT = 19,
    PT_CONTAINER_OBJECT = 20,
    // Child types of multi-property rows, made by the application.
    PT_SPLINE = 22,
    PT_UV_PATCH = 23,
};

// "Boolean", "Integer", ...; "Unknown" for a code without a name.
const char* PropertyTypeName(int nType);

// One typed, named value of an object, owned by the object's property container. Setters clamp,
// store and report a change to the container only when the stored value actually changes.
class ZelProperty : public ZelBase
{
public:
    // Bits of the result of GetClamp.
    static constexpr int kHasMinimum = 0x1;
    static constexpr int kHasMaximum = 0x2;

    // Properties are made by their container (ZelPropertyContainer::CreateProperty).
    ZelProperty(const QString& strName, ZelPropertyContainer* pOwner, int nType, int nSaved);
    ZelProperty(const ZelProperty&) = delete;
    ZelProperty& operator=(const ZelProperty&) = delete;
    ~ZelProperty() override;

    // Refuses a name that another property of the same container answers.
    bool SetName(const QString& strName) override;

    // The value clamped to the bounds.
    virtual double GetReal();
    // The stored word, unclamped.
    virtual qint32 GetRawValue();
    // Components in [0, 1]; others are clamped so they cannot spill into a neighbouring byte.
    virtual bool SetColor(float fRed, float fGreen, float fBlue, float fAlpha);
    virtual bool SetRawValue(qint32 nValue);
    virtual void SetEnabled(bool bEnabled);
    // The second name shown by the property editor, or the key.
    virtual QString GetEditorName() const;
    virtual bool GetRange(double& dLower, double& dUpper) const;
    virtual bool IsChanged() const;
    virtual bool IsMultiProperty() const;
    virtual bool IsSplineProperty() const;

    // Reading. Each read first keeps an enumerated value inside its names and brings a dirty
    // container up to date.
    void Update();
    float GetFloat() { return float(GetReal()); }
    qint32 GetInt();
    bool GetBool();
    QString GetString();
    QString GetEnumName();
    bool FindEnumValue(const QString& strName, qint32& nValue) const;
    bool GetEnumeration(QStringList& astrNames, QList<qint32>& anValues) const;
    // The value an enumerated property takes for nValue: an index kept to its names, or the first
    // listed value for one not listed. Reads the lists in place, so threads may ask at once.
    qint32 EnumeratedValue(qint32 nValue) const;
    bool HasEnumNames() const;
    bool HasEnumValues() const;
    int GetClamp(float& fMinimum, float& fMaximum) const;
    // Null without an owner or while the owner is being destroyed.
    ZelPropertyContainer* GetContainer() const;
    // "Container.Property", or "(no container).Property".
    QString GetFullName() const;
    int GetType() const { return m_nType; }
    // The stored word without update or clamping, for capture and comparison.
    ZelPropertyValue GetValue() const { return m_value; }
    static QString ValueToString(int nType, ZelPropertyValue value, ZelProperty* pProperty);

    // Writing.
    bool SetBool(bool bValue);
    bool SetInt(qint32 nValue);
    bool SetReal(double dValue);
    bool SetValue(ZelPropertyValue value);
    bool SetString(const QString& strValue);
    void SetEditorName(const QString& strName);
    bool SetEnumeration(const QStringList& astrNames, const QList<qint32>& anValues);
    // Bounds are stored as floats; the current value is not re-clamped.
    void SetClamp(qint32 nMinimum, qint32 nMaximum);
    void SetClamp(double dMinimum, double dMaximum);
    // A value held outside the property, shown by the property bar.
    void SetBinding(void* pBinding, int nBindingType);
    void* GetBinding() const { return m_pBinding; }
    int GetBindingType() const { return m_nBindingType; }
    // Only between Integer and Real; no change is reported.
    void ChangeType(int nType);
    // Type, owner, value, changed and enabled bits, enumeration and editor name.
    void CopyFrom(const ZelProperty& other);

    // Reports a change to the owner: an action runs at once, anything else marks it dirty.
    void NotifyChanged();
    // Asks the live owner.
    bool IsActionProperty();

    bool IsEnabled() const { return (m_uFlags & kEnabled) != 0; }
    bool IsSaved() const { return (m_uFlags & kSaved) != 0; }
    void SetChanged(bool bChanged) { SetFlag(m_uFlags, kChanged, bChanged); }
    // Child of a multi-property row or made by the application's custom-property factory.
    bool IsRowProperty() const { return (m_uFlags & kRowProperty) != 0; }
    void SetRowProperty(bool bRow) { SetFlag(m_uFlags, kRowProperty, bRow); }
    // Documents apply the colours of such properties after the others.
    bool IsInterpolatedColor() const { return (m_uFlags2 & kInterpolatedColor) != 0; }

protected:
    void SetInterpolatedColor(bool bSet) { SetFlag(m_uFlags2, kInterpolatedColor, bSet); }

private:
    struct SEnumeration
    {
        QStringList m_astrNames;
        QList<qint32> m_anValues; // empty: the value is an index into the names
    };

    static constexpr std::uint8_t kEnabled = 0x02;
    static constexpr std::uint8_t kNotify = 0x04;
    static constexpr std::uint8_t kChanged = 0x08;
    static constexpr std::uint8_t kRefreshing = 0x10;
    static constexpr std::uint8_t kSaved = 0x40;
    static constexpr std::uint8_t kRowProperty = 0x80;
    static constexpr std::uint8_t kInterpolatedColor = 0x01;

    static void SetFlag(std::uint8_t& uFlags, std::uint8_t uBit, bool bSet)
    {
        uFlags = bSet ? std::uint8_t(uFlags | uBit) : std::uint8_t(uFlags & ~uBit);
    }

    bool IsEnumerated() const;
    qint32 IntegerLowerBound() const;
    qint32 IntegerUpperBound() const;
    qint32 ClampToIntegerBounds(qint32 nValue) const;

    ZelPropertyValue m_value;
    std::unique_ptr<SEnumeration> m_pEnumeration;
    ZelPropertyContainer* m_pOwner = nullptr;
    float m_fMinimum;
    float m_fMaximum;
    int m_nType = PT_UNINITIALIZED;
    QString m_strEditorName; // null: none
    QString m_strTextValue;  // null: none
    void* m_pBinding = nullptr;
    int m_nBindingType = 0;
    std::uint8_t m_uFlags = 0;
    std::uint8_t m_uFlags2 = 0;
};
