#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"

#include <QByteArray>
#include <QList>

// Preset tables write curves as text, one row per property, so that a row reads as the table it
// came from.
ZelBezierSpline CFan::ParseWindCurve(const char* pPoints)
{
    ZelBezierSpline curve;
    const QList<QByteArray> aPoints = QByteArray(pPoints).split('/');
    curve.Reserve(int(aPoints.size()));
    for (QByteArray point : aPoints)
    {
        point.replace('[', ' ').replace(']', ' ').replace(',', ' ').replace(';', ' ');
        const QList<QByteArray> aNumbers = point.simplified().split(' ');
        float afNumbers[5] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
        // QByteArray::toFloat reads the "C" locale whatever the program's locale is.
        for (int i = 0; i < int(aNumbers.size()) && i < 5; ++i)
            afNumbers[i] = aNumbers[i].toFloat();
        curve.AddControlPoint({afNumbers[0], afNumbers[1]}, {afNumbers[2], afNumbers[3]}, afNumbers[4]);
    }
    return curve;
}

void CFan::SetCurvePoints(CSplineProperty* pCurve, const char* pPoints)
{
    if (pCurve != nullptr)
        pCurve->SetProfileCurve(ParseWindCurve(pPoints));
}

void CFan::SetCurvePreset(CSplineProperty* pCurve, int nPreset)
{
    if (pCurve == nullptr)
        return;
    pCurve->EnsureProfileCurve();
    pCurve->GetProfileCurve()->SetPreset(nPreset);
    pCurve->ValueChanged();
}

void CFan::SetCurveValue(CSplineProperty* pCurve, float fValue)
{
    // SetValue commits only a real change.
    if (pCurve != nullptr)
        pCurve->SetValue(fValue);
}

void CFan::SetCurveFirst(const QString& strKey, const char* pPoints, float fValue)
{
    CSplineProperty* pCurve = FindCurve(strKey);
    SetCurvePoints(pCurve, pPoints);
    SetCurveValue(pCurve, fValue);
}

void CFan::SetValueFirst(const QString& strKey, float fValue, const char* pPoints)
{
    CSplineProperty* pCurve = FindCurve(strKey);
    SetCurveValue(pCurve, fValue);
    SetCurvePoints(pCurve, pPoints);
}

void CFan::SetValueAndPreset(const QString& strKey, float fValue, int nPreset)
{
    CSplineProperty* pCurve = FindCurve(strKey);
    SetCurveValue(pCurve, fValue);
    SetCurvePreset(pCurve, nPreset);
}

void CFan::SetWindCurveShape(CSplineProperty* pCurve, int nShape)
{
    static const char* const kapszShapes[] = {
        "0, 0 [1, 0; 0.2] / 0.25, 0.32 [1, 0.06; 0.11] / 0.55, 0.22 [1, 0.08; 0.2] / 1, 0.99 [1, -0.04; 0.29]",
        "0, 0 [1, -0.01; 0.15] / 0.42, 0.99 [1, 0.04; 0.21] / 1, 0.77 [1, 0.02; 0.27]",
        "0, 0 [1, 0; 0.39] / 1, 1 [0.99, 0.14; 0.72]",
        "0, 0 [1, 0.02; 0.17] / 0.26, 0.3 [1, 0.06; 0.11] / 0.56, 0.21 [1, 0.08; 0.2] / 1, 0.99 [1, -0.04; 0.29]",
        "0, 0 [1, 0; 0.16] / 0.5, 1.01 [1, 0; 0.19] / 1, 0.74 [1, 0.05; 0.21]",
        "0, 0 [1, -0.1; 0.04] / 0.16, 0.33 [0.34, 0.94; 0.34] / 1, 1 [0.99, 0.1; 0.4]",
        "0, 1 [1, 0.04; 0.44] / 1, 0.24 [1, 0.03; 0.47]",
    };
    if (nShape >= 1 && nShape <= int(std::size(kapszShapes)))
        SetCurvePoints(pCurve, kapszShapes[nShape - 1]);
}
