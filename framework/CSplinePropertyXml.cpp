#include "framework/CSplineProperty.h"

#include "framework/TextCharacters.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// A parent level or curve count from a file sizes the curve list; real hierarchies stay far
// below this, and a damaged number must not allocate millions of curves.
constexpr int kMaxParentCurves = 256;

// Powers of ten above this overflow a float anyway.
constexpr int kMaxDecimalExponent = 40;

bool IsSeparator(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

float PowerOfTen(int nExponent)
{
    float fPower = 1.0f;
    for (int i = 0; i < nExponent && i < kMaxDecimalExponent; ++i)
        fPower *= 10.0f;
    return fPower;
}

// The drawn samples: numbers separated by blanks, tabs and line ends, each an optional sign,
// digits with an optional fraction and an optional exponent ("e", optional white space, optional
// sign, digits). The digits are gathered as one whole number in a float and scaled once, which
// gives back exactly the float of a seven-digit text. Anything else makes the whole text unusable.
bool ParseDrawnCurve(const std::string& strText, std::vector<float>& afValues)
{
    afValues.clear();
    const size_t nLength = strText.size();
    size_t i = 0;
    while (true)
    {
        while (i < nLength && IsSeparator(strText[i]))
            ++i;
        if (i >= nLength)
            return true;

        bool bNegative = false;
        if (strText[i] == '-' || strText[i] == '+')
            bNegative = strText[i++] == '-';

        float fMantissa = 0.0f;
        int nDigits = 0;
        int nFractionDigits = 0;
        while (i < nLength && IsAsciiDigit(strText[i]))
        {
            fMantissa = fMantissa * 10.0f + float(strText[i++] - '0');
            ++nDigits;
        }
        if (i < nLength && strText[i] == '.')
        {
            ++i;
            while (i < nLength && IsAsciiDigit(strText[i]))
            {
                fMantissa = fMantissa * 10.0f + float(strText[i++] - '0');
                ++nDigits;
                ++nFractionDigits;
            }
        }
        if (nDigits == 0)
            return false;

        int nExponent = 0;
        if (i < nLength && (strText[i] == 'e' || strText[i] == 'E'))
        {
            ++i;
            while (i < nLength && IsSeparator(strText[i]))
                ++i;
            bool bNegativeExponent = false;
            if (i < nLength && (strText[i] == '-' || strText[i] == '+'))
                bNegativeExponent = strText[i++] == '-';
            int nExponentDigits = 0;
            while (i < nLength && IsAsciiDigit(strText[i]))
            {
                if (nExponent < 10 * kMaxDecimalExponent)
                    nExponent = nExponent * 10 + (strText[i] - '0');
                ++i;
                ++nExponentDigits;
            }
            if (nExponentDigits == 0)
                return false;
            if (bNegativeExponent)
                nExponent = -nExponent;
        }
        // A number runs up to white space or the end of the text.
        if (i < nLength && !IsSeparator(strText[i]))
            return false;

        const int nScale = nExponent - nFractionDigits;
        float fValue = 0.0f;
        if (fMantissa != 0.0f)
            fValue = nScale >= 0 ? fMantissa * PowerOfTen(nScale) : fMantissa / PowerOfTen(-nScale);
        afValues.push_back(bNegative ? -fValue : fValue);
    }
}

// Seven significant digits, the shortest form, and no "+" in an exponent, which the reader above
// takes but older readers did not.
void AppendDrawnValue(std::string& strText, float fValue)
{
    char achText[32];
    const std::to_chars_result result =
        std::to_chars(achText, achText + sizeof(achText), double(fValue), std::chars_format::general, 7);
    for (const char* p = achText; p != result.ptr; ++p)
    {
        if (*p != '+')
            strText += *p;
    }
    strText += ' ';
}

// A curve's points lie near the unit square; one far beyond this is a damaged file's, and
// multiplied into a value it gives infinity.
constexpr float kfCurveLimit = 1.0e8f;

QString OwnerText(const QString& strOwner)
{
    return strOwner.isEmpty() ? QStringLiteral("(curve)") : strOwner;
}

// A curve number from a file: false for one that is no number at all (NaN or infinite); one
// beyond the curve limit is clamped to it with a warning naming the owner.
template <class TOwnerName>
bool CheckCurveNumber(float& fValue, const TOwnerName& ownerName)
{
    if (!std::isfinite(fValue))
        return false;
    if (std::fabs(fValue) <= kfCurveLimit)
        return true;
    const float fClamped = std::copysign(kfCurveLimit, fValue);
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[%s] holds the curve point %g; it was clamped to %g.\n",
                            qPrintable(OwnerText(ownerName())), double(fValue), double(fClamped));
    fValue = fClamped;
    return true;
}

template <class TOwnerName>
void WarnUnusableCurve(const TOwnerName& ownerName, float fValue)
{
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[%s] holds the unusable curve point %g; the curve keeps its shape.\n",
                            qPrintable(OwnerText(ownerName())), double(fValue));
}

// The owner's name is made only for a message: a property's full name is built text, and nearly
// every curve read has nothing to say.
template <class TOwnerName>
void ReadCurve(ZelMasterXMLInterface& xml, ZelBezierSpline& curve, const TOwnerName& ownerName)
{
    // Read aside first: a curve with a point that is no number keeps the shape it had.
    std::vector<ZelBezierSpline::SControlPoint> aPoints;
    if (xml.EnterFirstChild())
    {
        do
        {
            if (!xml.IsName("ControlPoint"))
                continue;
            ZelBezierSpline::SControlPoint point;
            point.m_fX = float(xml.GetChildDouble("X", 0.0));
            point.m_fY = float(xml.GetChildDouble("Y", 0.0));
            point.m_fTangentX = float(xml.GetChildDouble("TangentX", 1.0));
            point.m_fTangentY = float(xml.GetChildDouble("TangentY", 0.0));
            point.m_fLength = float(xml.GetChildDouble("Length", 0.001));
            for (float* pValue : {&point.m_fX, &point.m_fY, &point.m_fTangentX, &point.m_fTangentY, &point.m_fLength})
            {
                if (!CheckCurveNumber(*pValue, ownerName))
                {
                    WarnUnusableCurve(ownerName, *pValue);
                    xml.ExitChild();
                    return;
                }
            }
            aPoints.push_back(point);
        } while (xml.NextSibling());
        xml.ExitChild();
    }

    std::vector<float> afValues;
    const bool bDrawn = xml.GetAttributeBool("DrawMode", false);
    bool bDrawnUsable = false;
    if (bDrawn)
    {
        bDrawnUsable = ParseDrawnCurve(xml.GetChildString("DrawnCurve", ""), afValues) &&
                       afValues.size() == size_t(ZelBezierSpline::c_nTableSize);
        for (size_t k = 0; bDrawnUsable && k < afValues.size(); ++k)
        {
            if (!CheckCurveNumber(afValues[k], ownerName))
            {
                WarnUnusableCurve(ownerName, afValues[k]);
                return;
            }
        }
    }

    // The wind object's and the model's curves are already built from their defaults, which most
    // files hold unchanged.
    if (!bDrawn && aPoints.size() >= 2 && curve.HoldsBuiltShape(aPoints))
        return;

    // Also leaves hand-drawn mode.
    curve.Reset();
    curve.Reserve(int(aPoints.size()));
    for (const ZelBezierSpline::SControlPoint& point : aPoints)
        curve.AddControlPoint({point.m_fX, point.m_fY}, {point.m_fTangentX, point.m_fTangentY}, point.m_fLength);

    // A curve needs two points to be evaluated; an element without them gets the constant curve,
    // as a copy of such a curve would.
    if (curve.GetControlPoints().size() < 2)
        curve.SetPreset(1);

    if (!bDrawn)
        return;
    if (!bDrawnUsable)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "doh!\n");
        return;
    }
    curve.SetDrawMode(true);
    for (int k = 0; k < ZelBezierSpline::c_nTableSize; ++k)
        curve.SetDrawnEntry(k, float(k) / 1000.0f, afValues[size_t(k)]);
}

} // namespace

void CSplineProperty::WriteXml(ZelMasterXMLInterface& xml) const
{
    if (HasOption(kHasValue))
        xml.SetChildDouble("Value", double(m_fValue));
    if (HasOption(kVarianceInUse))
        xml.SetChildDouble("Variance", double(m_fVariance));
    if (HasOption(kHasEnableSwitch))
        xml.SetChildBool("Enabled", HasOption(kEnableState));
    if (m_fCohesion > 0.0f)
        xml.SetChildFloat("Cohesion", m_fCohesion);
    if (m_fOutliers > 0.0f)
        xml.SetChildFloat("Outliers", m_fOutliers);
    xml.SetChildFloat("CohesionScale", m_fCohesionScale);
    xml.SetChildFloat("CohesionOffset", m_fCohesionOffset);
    xml.SetChildInt("Distribution", m_nDistribution);
    xml.SetChildInt("ForceBehaviorID", m_nForceBehaviorId);
    xml.SetChildBool("Relative", HasOption(kRelative));
    if (HasOption(kHasEnabledCombo))
        xml.SetChildInt("EnabledCombo", m_nEnabledCombo);

    if (HasOption(kParentLevels) && xml.BeginChild("CompoundParentSpline"))
    {
        xml.SetAttributeInt("Count", int(m_aParentCurves.size()));
        for (const ZelBezierSpline& curve : m_aParentCurves)
        {
            if (xml.BeginChild("Spline"))
            {
                WriteCurveXml(xml, curve);
                xml.ExitChild();
            }
        }
        xml.ExitChild();
    }

    const ZelBezierSpline* pProfile = GetProfileCurve();
    if (HasOption(kProfileCurveInUse) && pProfile != nullptr && xml.BeginChild("ProfileSpline"))
    {
        WriteCurveXml(xml, *pProfile);
        xml.ExitChild();
    }
}

float CSplineProperty::ReadCheckedNumber(ZelMasterXMLInterface& xml, const char* szChild, const char* szWhat,
                                         double dDefault, float fKeep, float fMinimum, float fMaximum) const
{
    const float fRead = float(xml.GetChildDouble(szChild, dDefault));
    if (!std::isfinite(fRead))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[%s] holds the unusable %s %g; it keeps %g.\n",
                                qPrintable(GetFullName()), szWhat, double(fRead), double(fKeep));
        return fKeep;
    }
    const float fClamped = fMinimum <= fMaximum ? std::clamp(fRead, fMinimum, fMaximum) : fRead;
    if (fClamped != fRead)
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[%s] holds the %s %g, outside %g to %g; it was clamped to %g.\n",
                                qPrintable(GetFullName()), szWhat, double(fRead), double(fMinimum), double(fMaximum),
                                double(fClamped));
    return fClamped;
}

void CSplineProperty::ReadXml(ZelMasterXMLInterface& xml)
{
    // Numbers that are no numbers are refused, and values beyond the property's range clamped,
    // as the property bar would: counts, radii and lengths of NaN or below zero computed empty trees.
    if (HasOption(kHasValue))
        m_fValue = ReadCheckedNumber(xml, "Value", "value", 1.0, m_fValue, std::max(m_fValueMinimum, -FLT_MAX),
                                     std::min(m_fValueMaximum, FLT_MAX));
    if (HasOption(kVarianceInUse))
        m_fVariance = ReadCheckedNumber(xml, "Variance", "variance", 0.0, m_fVariance, std::max(m_fVarianceMinimum, -FLT_MAX),
                                        std::min(m_fVarianceMaximum, FLT_MAX));
    if (HasOption(kHasEnableSwitch))
        SetOption(kEnableState, xml.GetChildBool("Enabled", false));

    m_fCohesion = xml.GetChildFloat("Cohesion", 0.0f);
    m_fCohesionScale = xml.GetChildFloat("CohesionScale", 1.0f);
    m_fCohesionOffset = xml.GetChildFloat("CohesionOffset", 0.0f);
    m_nDistribution = xml.GetChildInt("Distribution", kDistributionUniform);
    m_nForceBehaviorId = xml.GetChildInt("ForceBehaviorID", -1);
    SetOption(kRelative, xml.GetChildBool("Relative", true));
    m_fOutliers = xml.GetChildFloat("Outliers", 0.0f);

    int nParentLevel = 0;
    float fParentCascade = 0.0f;
    if (HasOption(kParentLevels))
    {
        nParentLevel = xml.GetChildInt("ParentLevel", 0);
        fParentCascade = xml.GetChildFloat("ParentCascade", 0.0f);
    }
    if (HasOption(kHasEnabledCombo))
        m_nEnabledCombo = xml.GetChildInt("EnabledCombo", 0);

    // The parent curves are read under the same bit they are written under; a property whose
    // curves are merely switched off still keeps them through a save and load.
    if (HasOption(kParentLevels))
        ReadParentCurves(xml, nParentLevel);

    if (HasOption(kProfileCurveInUse) && xml.EnterChild("ProfileSpline"))
    {
        EnsureProfileCurve();
        ReadCurve(xml, *GetProfileCurve(), [this] { return GetFullName(); });
        xml.ExitChild();
    }

    if (fParentCascade != 0.0f)
        ApplyParentCascade(fParentCascade, GetName().contains(QLatin1String("Generation:")));

    ValueChanged();
}

void CSplineProperty::ReadParentCurves(ZelMasterXMLInterface& xml, int nParentLevel)
{
    // Older files hold one curve, for the property's own parent level.
    if (xml.EnterChild("ParentSpline"))
    {
        if (nParentLevel >= 0 && nParentLevel < kMaxParentCurves)
        {
            SetParentCurveCount(nParentLevel + 1);
            ReadCurve(xml, m_aParentCurves[size_t(nParentLevel)], [this] { return GetFullName(); });
        }
        else
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>[%s] has an unusable parent level (%d); its parent curve was not read.\n",
                                    qPrintable(GetFullName()), nParentLevel);
        }
        xml.ExitChild();
        return;
    }

    if (!xml.EnterChild("CompoundParentSpline"))
        return;
    const int nCount = xml.GetAttributeInt("Count", 0);
    if (nCount < 0 || nCount > kMaxParentCurves)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>[%s] has an unusable parent curve count (%d); its parent curves were not read.\n",
                                qPrintable(GetFullName()), nCount);
    }
    else if (nCount == 0)
    {
        SetParentCurveCount(1);
    }
    else
    {
        SetParentCurveCount(nCount);
        int nRead = 0;
        if (xml.EnterFirstChild())
        {
            do
            {
                if (xml.IsName("Spline"))
                    ReadCurve(xml, m_aParentCurves[size_t(nRead++)], [this] { return GetFullName(); });
            } while (nRead < nCount && xml.NextSibling());
            xml.ExitChild();
        }
    }
    xml.ExitChild();
}

void WriteCurveXml(ZelMasterXMLInterface& xml, const ZelBezierSpline& curve)
{
    for (const ZelBezierSpline::SControlPoint& point : curve.GetControlPoints())
    {
        if (!xml.BeginChild("ControlPoint"))
            continue;
        xml.SetChildDouble("X", double(point.m_fX));
        xml.SetChildDouble("Y", double(point.m_fY));
        xml.SetChildDouble("TangentX", double(point.m_fTangentX));
        xml.SetChildDouble("TangentY", double(point.m_fTangentY));
        xml.SetChildDouble("Length", double(point.m_fLength));
        xml.ExitChild();
    }

    const bool bDrawn = curve.IsDrawMode();
    xml.SetAttributeBool("DrawMode", bDrawn);
    if (bDrawn)
    {
        std::string strText;
        strText.reserve(curve.GetTable().size() * 12);
        for (const ZelBezierSpline::SPoint& entry : curve.GetTable())
            AppendDrawnValue(strText, entry.m_fY);
        xml.SetChildString("DrawnCurve", strText);
    }
}

void ReadCurveXml(ZelMasterXMLInterface& xml, ZelBezierSpline& curve, const QString& strOwner)
{
    ReadCurve(xml, curve, [&strOwner] { return strOwner; });
}
