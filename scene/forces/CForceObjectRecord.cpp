/*
 * Checks a stored force record against the force's properties and refuses it if a number in it
 * could not be taken over unchanged. AcceptsRecord walks the Property children under Properties,
 * looks each one up by name and hands Integer and Real values to ForceValueProblem; the first
 * problem found ends the walk. It only reads the record and writes none of the force's properties.
 */
#include "scene/forces/CForceObject.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"

#include <QStringList>

#include <cmath>

namespace
{
// A stored value of an Integer or Real property that the force would have to bend to take.
QString ForceValueProblem(ZelProperty& property, const QString& strText)
{
    bool bNumber = false;
    const double dValue = strText.toDouble(&bNumber);
    // Texts such as "nan" can parse as numbers. In a Real property NaN would then slip through the
    // range test at the end, since both of its comparisons are false.
    if (!bNumber || !std::isfinite(dValue))
        return QStringLiteral("\"%1\" is not a number").arg(strText);
    // The text is read as a real, so "2.0" passes for an Integer while "2.5" does not.
    if (property.GetType() == PT_INTEGER && dValue != std::floor(dValue))
        return QStringLiteral("%1 is not a whole number").arg(strText);
    if (property.GetType() == PT_INTEGER && property.HasEnumValues())
    {
        QStringList astrNames;
        QList<qint32> anValues;
        property.GetEnumeration(astrNames, anValues);
        if (!anValues.contains(qint32(dValue)))
            return QStringLiteral("%1 is not one of its choices").arg(strText);
        return QString();
    }
    float fMinimum = 0.0f;
    float fMaximum = 0.0f;
    const int nBounds = property.GetClamp(fMinimum, fMaximum);
    if (((nBounds & ZelProperty::kHasMinimum) != 0 && dValue < double(fMinimum)) ||
        ((nBounds & ZelProperty::kHasMaximum) != 0 && dValue > double(fMaximum)))
        return QStringLiteral("%1 is outside %2 .. %3").arg(strText).arg(double(fMinimum)).arg(double(fMaximum));
    return QString();
}
} // namespace

bool CForceObject::AcceptsRecord(ZelMasterXMLInterface& xml, QString& strProblem)
{
    strProblem.clear();
    if (!xml.EnterChild("Properties"))
        return true;
    if (xml.EnterFirstChild())
    {
        do
        {
            // In a do-while, continue jumps to the loop condition, so a skipped child still
            // advances to the next sibling.
            if (!xml.IsName("Property"))
                continue;
            const QString strKey = QString::fromStdString(xml.GetChildString("Name", ""));
            // Choices that follow the asset library fall back to "None" by design.
            ZelProperty* pProperty = FindProperty(strKey);
            if (pProperty == nullptr || pProperty == m_pMeshProperty || pProperty == m_pMaterial ||
                (pProperty->GetType() != PT_INTEGER && pProperty->GetType() != PT_REAL))
                continue;
            const QString strText = QString::fromStdString(xml.GetChildString("Value", "")).trimmed();
            if (pProperty == m_pType)
            {
                bool bNumber = false;
                const int nType = strText.toInt(&bNumber);
                if (!bNumber || !IsKnownType(nType))
                    strProblem = QStringLiteral("unknown kind \"%1\"").arg(strText);
            }
            else
            {
                const QString strValue = ForceValueProblem(*pProperty, strText);
                if (!strValue.isEmpty())
                    strProblem = QStringLiteral("\"%1\" %2").arg(strKey, strValue);
            }
        } while (strProblem.isEmpty() && xml.NextSibling());
        xml.ExitChild();
    }
    // The walk may have stopped at a bad Property, but both ExitChild calls still run, so the
    // cursor is back where the caller had it.
    xml.ExitChild();
    return strProblem.isEmpty();
}
