#include "model/generators/CGenAlgCountBase.h"

#include "framework/CSplineProperty.h"
#include "model/generators/AlgorithmPlacementHelpers.h"
#include "model/generators/CGenerator.h"
#include "model/generators/GenerationHelpers.h"

#include <cfloat>

CGenAlgCountBase::CGenAlgCountBase(CGenerator* pGenerator) : CGenerationAlgorithm(pGenerator)
{
}

void CGenAlgCountBase::CreateCountProperties(const QString& strMode)
{
    CGenerator* pGenerator = GetGenerator();
    const QString strPrefix = QStringLiteral("Generation:") + strMode + QLatin1Char(':');
    m_pAbsolute = CreateAlgorithmSpline(pGenerator, strPrefix + QStringLiteral("Absolute"));
    m_pRelative = CreateAlgorithmSpline(pGenerator, strPrefix + QStringLiteral("+ Relative"));
}

void CGenAlgCountBase::ConfigureProperties()
{
    PresetDashedSpline(m_pAbsolute, 1.0f, 0, false, true, 0.0f, FLT_MAX);
    PresetDashedSpline(m_pRelative, 0.0f, 0, false, false, 0.0f, FLT_MAX);
}

bool CGenAlgCountBase::HaveSettingsChanged()
{
    ClearFlags();
    if ((m_pAbsolute != nullptr && m_pAbsolute->IsChanged()) || (m_pRelative != nullptr && m_pRelative->IsChanged()))
        SetChanged(true);
    return HasChanged();
}

bool CGenAlgCountBase::OwnsProperty(ZelProperty* pProperty, bool bIdle, bool bCurrent)
{
    if (pProperty == nullptr)
        return false;
    if (pProperty == m_pAbsolute || pProperty == m_pRelative)
        return !bCurrent || bIdle;
    if (!bIdle && !bCurrent)
        return false;
    // Children here are not placed between First and Last, so the placement settings mean nothing.
    CGenerator* pGenerator = GetGenerator();
    if (pGenerator == nullptr)
        return false;
    for (const char16_t* szKey : {u"Generation:First", u"Generation:Last", u"Generation:Shared:Boundaries:Clip",
                                  u"Generation:Shared:Position", u"Generation:Shared:Rotation"})
    {
        if (pGenerator->FindProperty(szKey) == pProperty)
            return true;
    }
    return false;
}

bool CGenAlgCountBase::FlagsParentGenerator() const
{
    return true;
}
