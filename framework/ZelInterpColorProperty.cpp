#include "framework/ZelInterpColorProperty.h"

#include "framework/ZelPropertyContainer.h"

#include <QLatin1String>

#include <array>

// The colour's companions; they belong to the container, not to this record.
class ZelInterpColorPropertyDef
{
public:
    explicit ZelInterpColorPropertyDef(ZelInterpColorProperty* pProperty) : m_pProperty(pProperty) {}

    std::array<ZelProperty*, 3> Companions() const { return {m_pHighColor, m_pLowColor, m_pInterpolation}; }

    ZelInterpColorProperty* m_pProperty = nullptr;
    ZelProperty* m_pHighColor = nullptr;
    ZelProperty* m_pLowColor = nullptr;
    ZelProperty* m_pInterpolation = nullptr;
};

// Creation and renaming share one spelling: a document stores the companions under the keys they
// were created with, and a reader finds them only under the same keys.
const char* const ZelInterpColorProperty::kHighColorSuffix = ":High color";
const char* const ZelInterpColorProperty::kLowColorSuffix = ":Low color";
const char* const ZelInterpColorProperty::kInterpolationSuffix = ":Interpolation";

ZelInterpColorProperty::ZelInterpColorProperty(const QString& strName, ZelPropertyContainer* pOwner, int nSaved)
    : ZelProperty(strName, pOwner, PT_COLOR, nSaved)
    , m_pDef(std::make_unique<ZelInterpColorPropertyDef>(this))
{
    SetInterpolatedColor(true);
    ZelPropertyContainer* pContainer = GetContainer();
    if (pContainer == nullptr)
        return;

    const QString strBase = GetName();
    m_pDef->m_pHighColor = pContainer->CreateProperty(strBase + QLatin1String(kHighColorSuffix), PT_COLOR, nSaved);
    m_pDef->m_pLowColor = pContainer->CreateProperty(strBase + QLatin1String(kLowColorSuffix), PT_COLOR, nSaved);
    m_pDef->m_pInterpolation =
        pContainer->CreateProperty(strBase + QLatin1String(kInterpolationSuffix), PT_REAL, nSaved);
    // The high colour starts as opaque white like every colour value.
    if (m_pDef->m_pLowColor != nullptr)
        m_pDef->m_pLowColor->SetRawValue(qint32(0xFF000000u));
    if (m_pDef->m_pInterpolation != nullptr)
        m_pDef->m_pInterpolation->SetReal(1.0);
    for (ZelProperty* pCompanion : m_pDef->Companions())
    {
        if (pCompanion != nullptr)
            pCompanion->SetChanged(false);
    }
}

ZelInterpColorProperty::~ZelInterpColorProperty()
{
    // A container being destroyed deletes the companions itself (GetContainer is null then).
    RemoveSubProperties();
}

bool ZelInterpColorProperty::SetName(const QString& strName)
{
    if (!ZelProperty::SetName(strName))
        return false;
    const QString strBase = GetName();
    bool bAll = true;
    if (m_pDef->m_pHighColor != nullptr)
        bAll = m_pDef->m_pHighColor->SetName(strBase + QLatin1String(kHighColorSuffix)) && bAll;
    if (m_pDef->m_pLowColor != nullptr)
        bAll = m_pDef->m_pLowColor->SetName(strBase + QLatin1String(kLowColorSuffix)) && bAll;
    if (m_pDef->m_pInterpolation != nullptr)
        bAll = m_pDef->m_pInterpolation->SetName(strBase + QLatin1String(kInterpolationSuffix)) && bAll;
    return bAll;
}

double ZelInterpColorProperty::GetReal()
{
    // Without its companion the colour counts as fully interpolated, as a new one starts.
    return m_pDef->m_pInterpolation != nullptr ? m_pDef->m_pInterpolation->GetReal() : 1.0;
}

qint32 ZelInterpColorProperty::GetRawValue()
{
    return ZelProperty::GetRawValue();
}

bool ZelInterpColorProperty::SetColor(float fRed, float fGreen, float fBlue, float fAlpha)
{
    return ZelProperty::SetColor(fRed, fGreen, fBlue, fAlpha);
}

bool ZelInterpColorProperty::SetRawValue(qint32 nValue)
{
    return ZelProperty::SetRawValue(nValue);
}

bool ZelInterpColorProperty::IsChanged() const
{
    if (ZelProperty::IsChanged())
        return true;
    for (const ZelProperty* pCompanion : m_pDef->Companions())
    {
        if (pCompanion != nullptr && pCompanion->IsChanged())
            return true;
    }
    return false;
}

void ZelInterpColorProperty::RemoveSubProperties()
{
    const std::array<ZelProperty*, 3> apCompanions = m_pDef->Companions();
    m_pDef->m_pHighColor = m_pDef->m_pLowColor = m_pDef->m_pInterpolation = nullptr;
    ZelPropertyContainer* pContainer = GetContainer();
    if (pContainer == nullptr)
        return;
    for (ZelProperty* pCompanion : apCompanions)
    {
        if (pCompanion != nullptr)
            pContainer->DeleteProperty(pCompanion);
    }
}

ZelProperty* ZelInterpColorProperty::GetHighColor() const
{
    return m_pDef->m_pHighColor;
}

ZelProperty* ZelInterpColorProperty::GetLowColor() const
{
    return m_pDef->m_pLowColor;
}

ZelProperty* ZelInterpColorProperty::GetInterpolation() const
{
    return m_pDef->m_pInterpolation;
}
