#include "framework/CSplineProperty.h"

#include "framework/TextCharacters.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"

#include <charconv>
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

void CSplineProperty::ReadXml(ZelMasterXMLInterface& xml)
{
    if (HasOption(kHasValue))
        m_fValue = float(xml.GetChildDouble("Value", 1.0));
    if (HasOption(kVarianceInUse))
        m_fVariance = float(xml.GetChildDouble("Variance", 0.0));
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
        ReadCurveXml(xml, *GetProfileCurve());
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
            ReadCurveXml(xml, m_aParentCurves[size_t(nParentLevel)]);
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
                    ReadCurveXml(xml, m_aParentCurves[size_t(nRead++)]);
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

void ReadCurveXml(ZelMasterXMLInterface& xml, ZelBezierSpline& curve)
{
    // Also leaves hand-drawn mode.
    curve.Reset();

    if (xml.EnterFirstChild())
    {
        do
        {
            if (!xml.IsName("ControlPoint"))
                continue;
            const ZelBezierSpline::SPoint position = {float(xml.GetChildDouble("X", 0.0)),
                                                      float(xml.GetChildDouble("Y", 0.0))};
            const ZelBezierSpline::SPoint tangent = {float(xml.GetChildDouble("TangentX", 1.0)),
                                                     float(xml.GetChildDouble("TangentY", 0.0))};
            curve.AddControlPoint(position, tangent, float(xml.GetChildDouble("Length", 0.001)));
        } while (xml.NextSibling());
        xml.ExitChild();
    }

    // A curve needs two points to be evaluated; an element without them gets the constant curve,
    // as a copy of such a curve would.
    if (curve.GetControlPoints().size() < 2)
        curve.SetPreset(1);

    if (!xml.GetAttributeBool("DrawMode", false))
        return;
    std::vector<float> afValues;
    if (!ParseDrawnCurve(xml.GetChildString("DrawnCurve", ""), afValues) ||
        afValues.size() != size_t(ZelBezierSpline::c_nTableSize))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "doh!\n");
        return;
    }
    curve.SetDrawMode(true);
    for (int k = 0; k < ZelBezierSpline::c_nTableSize; ++k)
        curve.SetDrawnEntry(k, float(k) / 1000.0f, afValues[size_t(k)]);
}
