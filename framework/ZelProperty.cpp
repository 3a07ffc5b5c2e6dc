#include "framework/ZelProperty.h"

#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace
{

// Integer bounds stop one short of INT_MIN so that the unbounded range is symmetric.
constexpr qint32 kIntegerBoundLimit = INT_MAX;

// Truncates toward zero, saturating where the float lies outside the integer range.
qint32 TruncateToInt(float fValue)
{
    if (std::isnan(fValue))
        return 0;
    if (fValue >= float(kIntegerBoundLimit))
        return kIntegerBoundLimit;
    if (fValue <= -float(kIntegerBoundLimit))
        return -kIntegerBoundLimit;
    return qint32(fValue);
}

quint32 PackColorComponent(float fComponent)
{
    // Outside [0, 1] a component would spill into its neighbours' bytes.
    const float fClamped = std::isnan(fComponent) ? 0.0f : std::clamp(fComponent, 0.0f, 1.0f);
    return quint32(fClamped * 255.0f);
}

} // namespace

const char* PropertyTypeName(int nType)
{
    switch (nType)
    {
    case PT_UNINITIALIZED: return "Uninitialized";
    case PT_BOOLEAN: return "Boolean";
    case PT_INTEGER: return "Integer";
    case PT_REAL: return "Real";
    case PT_STRING: return "String";
    case PT_FILENAME: return "Filename";
    case PT_FOLDER: return "Folder";
    case PT_COLOR: return "Color";
    case PT_INTERP_COLOR: return "Interpolated Color";
    case PT_INPUT_OBJECT: return "Input Object";
    case PT_DISPLAY_OBJECT: return "Display Object";
    case PT_DISPLAY_SYSTEM: return "Display System";
    case PT_MANIPULATOR_OBJECT: return "Manipulator Object";
    case PT_CONTAINER_OBJECT: return "Container Object";
    default: return "Unknown";
    }
}

ZelProperty::ZelProperty(const QString& strName, ZelPropertyContainer* pOwner, int nType, int nSaved)
    : m_value(nType)
    , m_pOwner(pOwner)
    , m_fMinimum(nType == PT_BOOLEAN ? 0.0f : -FLT_MAX)
    , m_fMaximum(nType == PT_BOOLEAN ? 1.0f : FLT_MAX)
    , m_nType(nType)
    , m_uFlags(std::uint8_t(kEnabled | kNotify | kChanged | ((nSaved & 1) != 0 ? kSaved : 0)))
{
    // No duplicate test at construction: containers allow two properties under one key.
    ZelBase::SetName(strName);
}

ZelProperty::~ZelProperty() = default;

bool ZelProperty::SetName(const QString& strName)
{
    ZelPropertyContainer* pOwner = GetContainer();
    if (pOwner != nullptr && !pOwner->IsPropertyNameFree(this, strName))
        return false;
    const QString strOldName = GetName();
    if (!ZelBase::SetName(strName))
        return false;
    if (pOwner != nullptr)
    {
        pOwner->ReindexName(strOldName);
        pOwner->ReindexName(GetName());
    }
    return true;
}

double ZelProperty::GetReal()
{
    Update();
    float fValue = m_value.GetFloat();
    fValue = std::min(fValue, m_fMaximum);
    fValue = std::max(fValue, m_fMinimum);
    return double(fValue);
}

qint32 ZelProperty::GetRawValue()
{
    Update();
    return m_value.GetInt();
}

bool ZelProperty::SetColor(float fRed, float fGreen, float fBlue, float fAlpha)
{
    const quint32 uPacked = (PackColorComponent(fAlpha) << 24) | (PackColorComponent(fBlue) << 16) |
                            (PackColorComponent(fGreen) << 8) | PackColorComponent(fRed);
    if (uPacked != m_value.GetWord())
    {
        m_value.SetWord(uPacked);
        NotifyChanged();
    }
    return true;
}

bool ZelProperty::SetRawValue(qint32 nValue)
{
    if (nValue != m_value.GetInt())
    {
        m_value.SetInt(nValue);
        NotifyChanged();
    }
    return true;
}

void ZelProperty::SetEnabled(bool bEnabled)
{
    SetFlag(m_uFlags, kEnabled, bEnabled);
}

QString ZelProperty::GetEditorName() const
{
    return m_strEditorName.isNull() ? GetName() : m_strEditorName;
}

bool ZelProperty::GetRange(double& dLower, double& dUpper) const
{
    dLower = 0.0;
    dUpper = 1.0;
    return true;
}

bool ZelProperty::IsChanged() const
{
    return (m_uFlags & kChanged) != 0;
}

bool ZelProperty::IsMultiProperty() const
{
    return false;
}

bool ZelProperty::IsSplineProperty() const
{
    return false;
}

void ZelProperty::Update()
{
    if (IsEnumerated())
    {
        // Stored directly and only when it moves, so concurrent readers of a clean object never
        // write to the property.
        const qint32 nValue = m_value.GetInt();
        const qint32 nPulled = EnumeratedValue(nValue);
        if (nPulled != nValue)
            m_value.SetInt(nPulled);
    }

    // A property read during the container's own Update must not start a second one.
    if ((m_uFlags & (kRefreshing | kNotify)) != kNotify)
        return;
    ZelPropertyContainer* pOwner = GetContainer();
    if (pOwner == nullptr || !pOwner->IsDirty())
        return;
    m_uFlags |= kRefreshing;
    pOwner->ClearDirty();
    pOwner->Refresh();
    m_uFlags &= std::uint8_t(~kRefreshing);
}

qint32 ZelProperty::GetInt()
{
    Update();
    return ClampToIntegerBounds(m_value.GetInt());
}

bool ZelProperty::GetBool()
{
    Update();
    return m_value.GetBool();
}

QString ZelProperty::GetString()
{
    Update();
    return m_strTextValue;
}

QString ZelProperty::GetEnumName()
{
    const qint32 nValue = GetInt();
    if (IsEnumerated())
    {
        const QStringList& astrNames = m_pEnumeration->m_astrNames;
        const QList<qint32>& anValues = m_pEnumeration->m_anValues;
        const qsizetype nIndex = anValues.isEmpty() ? qsizetype(nValue) : anValues.indexOf(nValue);
        if (nIndex >= 0 && nIndex < astrNames.size())
            return astrNames[nIndex];
    }
    return QString::number(nValue);
}

bool ZelProperty::FindEnumValue(const QString& strName, qint32& nValue) const
{
    if (!IsEnumerated())
        return false;
    const qsizetype nIndex = m_pEnumeration->m_astrNames.indexOf(strName);
    if (nIndex < 0)
        return false;
    if (m_pEnumeration->m_anValues.isEmpty())
    {
        nValue = qint32(nIndex);
        return true;
    }
    if (nIndex >= m_pEnumeration->m_anValues.size())
        return false;
    nValue = m_pEnumeration->m_anValues[nIndex];
    return true;
}

bool ZelProperty::GetEnumeration(QStringList& astrNames, QList<qint32>& anValues) const
{
    if (!IsEnumerated())
        return false;
    astrNames = m_pEnumeration->m_astrNames;
    anValues = m_pEnumeration->m_anValues;
    return true;
}

qint32 ZelProperty::EnumeratedValue(qint32 nValue) const
{
    if (!IsEnumerated())
        return nValue;
    const SEnumeration& enumeration = *m_pEnumeration;
    if (enumeration.m_anValues.isEmpty())
        return std::clamp<qint32>(nValue, 0, qint32(enumeration.m_astrNames.size()) - 1);
    return enumeration.m_anValues.contains(nValue) ? nValue : enumeration.m_anValues.first();
}

bool ZelProperty::HasEnumNames() const
{
    return IsEnumerated();
}

bool ZelProperty::HasEnumValues() const
{
    return m_nType == PT_INTEGER && m_pEnumeration != nullptr && !m_pEnumeration->m_anValues.isEmpty();
}

int ZelProperty::GetClamp(float& fMinimum, float& fMaximum) const
{
    fMinimum = std::clamp(m_fMinimum, -FLT_MAX, FLT_MAX);
    fMaximum = std::clamp(m_fMaximum, -FLT_MAX, FLT_MAX);
    int nBounds = 0;
    if (fMinimum > -FLT_MAX)
        nBounds |= kHasMinimum;
    if (fMaximum < FLT_MAX)
        nBounds |= kHasMaximum;
    return nBounds;
}

ZelPropertyContainer* ZelProperty::GetContainer() const
{
    return m_pOwner != nullptr && !m_pOwner->IsBeingDestroyed() ? m_pOwner : nullptr;
}

QString ZelProperty::GetFullName() const
{
    if (const ZelPropertyContainer* pOwner = GetContainer())
        return pOwner->GetName() + '.' + GetName();
    return QStringLiteral("(no container).") + GetName();
}

QString ZelProperty::ValueToString(int nType, ZelPropertyValue value, ZelProperty* pProperty)
{
    switch (nType)
    {
    case PT_BOOLEAN:
        return value.GetBool() ? QStringLiteral("True") : QStringLiteral("False");
    case PT_INTEGER:
    {
        const qint32 nValue = value.GetInt();
        if (pProperty != nullptr && pProperty->IsEnumerated())
        {
            // The same reading as GetEnumName: the value is the index into the names.
            const QStringList& astrNames = pProperty->m_pEnumeration->m_astrNames;
            const QList<qint32>& anValues = pProperty->m_pEnumeration->m_anValues;
            const qsizetype nIndex = anValues.isEmpty() ? qsizetype(nValue) : anValues.indexOf(nValue);
            if (nIndex >= 0 && nIndex < astrNames.size())
                return astrNames[nIndex];
        }
        return QString::number(nValue);
    }
    case PT_REAL:
        return QString::number(double(value.GetFloat()), 'f', 3);
    default:
        return QString();
    }
}

bool ZelProperty::SetBool(bool bValue)
{
    if ((m_value.GetWord() & 0xFFu) != (bValue ? 1u : 0u))
    {
        m_value.SetBool(bValue);
        NotifyChanged();
    }
    return true;
}

bool ZelProperty::SetInt(qint32 nValue)
{
    if (nValue == m_value.GetInt())
        return true;
    // Reported even when clamping lands on the stored value: the request itself was a change.
    m_value.SetInt(ClampToIntegerBounds(nValue));
    NotifyChanged();
    return true;
}

bool ZelProperty::SetReal(double dValue)
{
    if (double(m_value.GetFloat()) == dValue)
        return true;
    dValue = std::min(dValue, double(m_fMaximum));
    dValue = std::max(dValue, double(m_fMinimum));
    m_value.SetDouble(dValue);
    NotifyChanged();
    return true;
}

bool ZelProperty::SetValue(ZelPropertyValue value)
{
    if (!(value == m_value))
    {
        m_value = value;
        NotifyChanged();
    }
    return true;
}

bool ZelProperty::SetString(const QString& strValue)
{
    m_strTextValue = strValue.isNull() ? QStringLiteral("") : strValue;
    NotifyChanged();
    return true;
}

void ZelProperty::SetEditorName(const QString& strName)
{
    if (!strName.isEmpty())
        m_strEditorName = strName;
}

bool ZelProperty::SetEnumeration(const QStringList& astrNames, const QList<qint32>& anValues)
{
    if (m_nType != PT_INTEGER)
        return false;
    if (m_pEnumeration == nullptr)
        m_pEnumeration = std::make_unique<SEnumeration>();
    m_pEnumeration->m_astrNames = astrNames;
    m_pEnumeration->m_anValues = anValues;
    return true;
}

void ZelProperty::SetClamp(qint32 nMinimum, qint32 nMaximum)
{
    if (m_nType != PT_INTEGER)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning> Integer version of ZelProperty::SetClamp called on property [%s] of type [%s]\n",
                                qPrintable(GetFullName()), PropertyTypeName(m_nType));
    }
    m_fMinimum = float(nMinimum);
    m_fMaximum = float(nMaximum);
}

void ZelProperty::SetClamp(double dMinimum, double dMaximum)
{
    if (m_nType != PT_REAL)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning> Double/float version of ZelProperty::SetClamp called on property [%s] of type [%s]\n",
                                qPrintable(GetFullName()), PropertyTypeName(m_nType));
    }
    m_fMinimum = float(dMinimum);
    m_fMaximum = float(dMaximum);
}

void ZelProperty::SetBinding(void* pBinding, int nBindingType)
{
    m_pBinding = pBinding;
    m_nBindingType = nBindingType;
}

void ZelProperty::ChangeType(int nType)
{
    if (nType == m_nType)
        return;
    if (m_nType == PT_INTEGER && nType == PT_REAL)
    {
        m_value.SetFloat(float(m_value.GetInt()));
    }
    else if (m_nType == PT_REAL && nType == PT_INTEGER)
    {
        m_value.SetInt(TruncateToInt(m_value.GetFloat()));
    }
    else
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error> INTERNAL: Unsupported type change (%d to %d)\n", m_nType,
                                nType);
        return;
    }
    m_nType = nType;
}

void ZelProperty::CopyFrom(const ZelProperty& other)
{
    if (&other == this)
        return;
    m_nType = other.m_nType;
    m_pOwner = other.m_pOwner;
    m_value = other.m_value;
    constexpr std::uint8_t kCopied = kChanged | kEnabled;
    m_uFlags = std::uint8_t((m_uFlags & ~(kCopied | kRefreshing)) | (other.m_uFlags & kCopied));
    m_pEnumeration =
        other.m_pEnumeration != nullptr ? std::make_unique<SEnumeration>(*other.m_pEnumeration) : nullptr;
    if (!other.m_strEditorName.isEmpty())
        m_strEditorName = other.m_strEditorName;
}

void ZelProperty::NotifyChanged()
{
    ZelPropertyContainer* pOwner = GetContainer();
    if (pOwner == nullptr || (m_uFlags & kNotify) == 0)
        return;
    m_uFlags |= kChanged;
    const int nKind = pOwner->IsActionProperty(this) ? ZelPropertyContainer::kActionChange
                                                      : ZelPropertyContainer::kValueChange;
    pOwner->OnPropertyChanged(nKind, this);
}

bool ZelProperty::IsActionProperty()
{
    ZelPropertyContainer* pOwner = GetContainer();
    return pOwner != nullptr && pOwner->IsActionProperty(this);
}

bool ZelProperty::IsEnumerated() const
{
    return m_nType == PT_INTEGER && m_pEnumeration != nullptr && !m_pEnumeration->m_astrNames.isEmpty();
}

qint32 ZelProperty::IntegerLowerBound() const
{
    return m_fMinimum <= -FLT_MAX ? -kIntegerBoundLimit : TruncateToInt(m_fMinimum);
}

qint32 ZelProperty::IntegerUpperBound() const
{
    return m_fMaximum >= FLT_MAX ? kIntegerBoundLimit : TruncateToInt(m_fMaximum);
}

qint32 ZelProperty::ClampToIntegerBounds(qint32 nValue) const
{
    nValue = std::min(nValue, IntegerUpperBound());
    return std::max(nValue, IntegerLowerBound());
}
