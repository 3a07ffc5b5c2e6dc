#pragma once

#include "framework/ZelBezierSpline.h"
#include "framework/ZelPropertyValue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class ZelProperty;

// The captured value of one property, pasted later onto the properties of the same name of other
// objects (copied generator settings, the wind and light settings clipboards).
struct SCopiedProperty
{
    QString m_strName;
    // Spline properties only.
    float m_fValue = 0.0f;
    float m_fVariance = 0.0f;
    std::vector<ZelBezierSpline> m_aParentCurves;
    ZelBezierSpline m_profileCurve;
    bool m_bEnableSwitch = false;
    bool m_bMultiProperty = false;
    // Not for spline properties.
    ZelPropertyValue m_rawValue;
    int m_nRowCount = 0;
    bool m_bSpline = false;
    bool m_bHasEnumNames = false;
    int m_nType = 0;
    QStringList m_astrEnumNames;
    QList<qint32> m_anEnumValues;
    // Text properties (string, file name, folder): the word above holds none of their text.
    QString m_strText;

    // Pastes onto every property of the list, as it was on entry, that has the captured name. A
    // multi-property that grows appends its new children to the list, so that records captured
    // after it in the container's order fill them.
    void ApplyTo(std::vector<ZelProperty*>& apProperties) const;
};

// Appends the property's record; nothing for null. May give a spline property its profile curve.
void CapturePropertyValue(ZelProperty* pProperty, std::vector<SCopiedProperty>& aRecords);
