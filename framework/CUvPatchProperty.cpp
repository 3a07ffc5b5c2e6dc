/*
 * Keeps a UV area choice in plain fields and uses the inherited Real value only as a change
 * signal. Setting the V setting or reading XML stores the fields first and then calls MarkChanged,
 * which flips the value. The editor name is rebuilt from the fields on each call, with area names
 * fetched through one source function shared by all instances.
 */
#include "framework/CUvPatchProperty.h"

#include "framework/ZelMasterXMLInterface.h"

#include <QChar>
#include <QLatin1String>

#include <atomic>

namespace
{

std::atomic<CUvPatchProperty::UvAreaNameSource> g_pUvAreaNameSource{nullptr};

} // namespace

void CUvPatchProperty::SetUvAreaNameSource(UvAreaNameSource pSource)
{
    g_pUvAreaNameSource.store(pSource);
}

CUvPatchProperty::CUvPatchProperty(const QString& strName, ZelPropertyContainer* pOwner)
    : ZelProperty(strName, pOwner, PT_REAL, 1)
{
}

CUvPatchProperty::~CUvPatchProperty() = default;

QString CUvPatchProperty::GetEditorName() const
{
    const QString strEditorName = ZelProperty::GetEditorName();
    const qsizetype nFirstColon = strEditorName.indexOf(QLatin1Char(':'));
    // A name with no colon, or whose first colon is its last character, has no component to
    // replace and is returned as it is.
    if (nFirstColon < 0 || nFirstColon == strEditorName.size() - 1)
        return strEditorName;

    QString strArea;
    if (m_nAreaIndex == kWholeMap)
    {
        strArea = QStringLiteral("Whole map, ");
    }
    else if (const UvAreaNameSource pSource = g_pUvAreaNameSource.load(); pSource != nullptr)
    {
        QStringList astrNames;
        // An index outside the list, kSpecialArea included, leaves the area part empty, giving for
        // example "Mesh:[Anywhere] ...".
        if (pSource(GetContainer(), m_nMaterialId, astrNames) && m_nAreaIndex >= 0 && m_nAreaIndex < astrNames.size())
            strArea = astrNames[m_nAreaIndex] + QLatin1String(", ");
    }

    QString strV;
    if (m_eVSetting == kVAnywhere)
        strV = QStringLiteral("Anywhere");
    else if (m_eVSetting == kVFirst)
        strV = QStringLiteral("First");

    const qsizetype nLastColon = strEditorName.lastIndexOf(QLatin1Char(':'));
    return strEditorName.left(nLastColon + 1) + QLatin1Char('[') + strArea + strV + QLatin1String("] ...");
}

bool CUvPatchProperty::IsUvPatchProperty() const
{
    return true;
}

void CUvPatchProperty::MarkChanged()
{
    SetReal(GetReal() > 0.0 ? 0.0 : 1.0);
    GetReal();
}

void CUvPatchProperty::SetVSetting(int eVSetting)
{
    m_eVSetting = eVSetting;
    MarkChanged();
}

void CUvPatchProperty::WriteXml(ZelMasterXMLInterface& xml) const
{
    xml.SetChildInt("m_eVSetting", m_eVSetting);
    xml.SetChildInt("m_nAreaIndex", m_nAreaIndex);
}

void CUvPatchProperty::ReadXml(ZelMasterXMLInterface& xml)
{
    // The index may name an area the material no longer has; every reader of it checks the range.
    m_eVSetting = xml.GetChildInt("m_eVSetting", kVAnywhere);
    m_nAreaIndex = xml.GetChildInt("m_nAreaIndex", kWholeMap);
    // Comes last, so that whatever reacts to the flip finds both fields already restored.
    MarkChanged();
}
