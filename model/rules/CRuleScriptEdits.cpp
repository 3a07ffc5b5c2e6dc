/*
 * Carries out the edits a rule script makes on the tree model: property values, variance, curves,
 * blends, season, visibility and rerolls. Property edits go through ForEachProperty, which turns a
 * name pattern into objects with FindObjects, looks the key up on them and hands each pair to a
 * lambda that checks the property's kind, records undo and writes. RecordUndo has to come before
 * the write, because the undo step needs the old state. While m_bDeclaring is set the model stays
 * as it is, so the declaring pass can execute the same script. RefreshEditedObjects later updates
 * the objects left dirty in one pass. A name or curve that does not fit is reported through Warn
 * and its edit skipped.
 */
#include "model/rules/CRuleScript.h"

#include "framework/CSplineProperty.h"
#include "framework/GlobToRegularExpression.h"
#include "framework/RandomTable.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const QString kstrUndoLabel = QStringLiteral("rules");

QString Quoted(const char* szFormat, const QString& strFirst)
{
    return QString::fromLatin1(szFormat).arg(strFirst);
}

// Both texts go through one arg call, which replaces the two markers together. With chained calls
// a key named "a%2" would have its own "%2" filled with the object's name.
QString Quoted(const char* szFormat, const QString& strFirst, const QString& strSecond)
{
    return QString::fromLatin1(szFormat).arg(strFirst, strSecond);
}

// Halves away from zero, inside the range of a 32-bit integer.
qint32 RoundHalfAway(double dValue)
{
    // NaN is the value that differs from itself. std::clamp would let it through, and converting
    // it to an integer is undefined, so it becomes 0 here.
    if (!(dValue == dValue))
        return 0;
    // Clamping comes before the conversion, since a double outside the integer range must not be
    // converted: 2.5 gives 3, -2.5 gives -3 and 1e12 gives 2147483647.
    return qint32(std::clamp(std::round(dValue), -2147483648.0, 2147483647.0));
}

bool CurvesEqual(const ZelBezierSpline& a, const ZelBezierSpline& b)
{
    return a == b;
}
} // namespace

// Call this before the first write to the object, and after the checks that may still reject the
// edit, so that a rejected or unchanged edit adds no undo record.
void CRuleScript::RecordUndo(ZelPropertyContainer* pObject)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // A run started by a read or an undo changes nothing; these guards keep a stray one from
    // recording into the step being read.
    if (pApp == nullptr || pObject == nullptr || pApp->IsLoading() || pApp->IsApplyingUndo() ||
        pApp->IsDocumentSerializing())
        return;
    pApp->AddUndo(pObject, kstrUndoLabel, false);
}

// Fixes the order in which objects are visited, which is also the order of FindObjects' result and
// so of the draws in Randomize. The light and the fan are passed on without a null check, so a
// visitor has to test the pointer.
void CRuleScript::ForEachScriptObject(const std::function<void(ZelPropertyContainer*, bool)>& visit) const
{
    if (m_pModel == nullptr)
        return;
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
        visit(pGenerator, false);
    for (CForceObject* pForce : m_pModel->GetForces())
        visit(pForce, false);
    for (const auto* pList : {&m_pModel->GetCollisionObjects(), &m_pModel->GetProjectors()})
    {
        for (ZelDisplayObject* pObject : *pList)
            visit(pObject, false);
    }
    // The light and the wind are found by their whole name only.
    visit(m_pModel->GetLight(), true);
    visit(m_pModel->GetFan(), true);
}

// Fills the list with non-null objects and returns true when there is at least one. The list is
// emptied first, so on false it holds nothing from an earlier call. A missing model returns false
// without a warning; a pattern without a match warns.
bool CRuleScript::FindObjects(const QString& strPattern, std::vector<ZelPropertyContainer*>& apObjects)
{
    apObjects.clear();
    if (m_pModel == nullptr)
        return false;
    const QRegularExpression expression = GlobToRegularExpression(strPattern, false, true);
    ForEachScriptObject([&](ZelPropertyContainer* pObject, bool bWholeName) {
        if (pObject == nullptr)
            return;
        // For the light and the fan the pattern is compared as plain text, byte for byte and with
        // case. A wildcard such as "*" therefore edits them just when that is literally their
        // name, and a broad pattern for branches does not touch them by accident.
        if (bWholeName ? pObject->GetName().toUtf8() == strPattern.toUtf8()
                       : expression.match(pObject->GetName()).hasMatch())
            apObjects.push_back(pObject);
    });
    if (apObjects.empty())
    {
        Warn(Quoted("Could not find any objects named '%1'", strPattern));
        return false;
    }
    return true;
}

// Goes over the same objects that a pattern can reach, but ignores the whole-name flag, so the
// light and the fan are refreshed too. A document changed by SetSeason is not among them.
void CRuleScript::RefreshEditedObjects()
{
    ForEachScriptObject([](ZelPropertyContainer* pObject, bool) {
        if (pObject != nullptr && pObject->IsDirty())
            pObject->Refresh();
    });
}

// Shared path of the property edits: edit is called with a non-null object and a non-null
// property. The key is the editor name, unlike in LerpGeneratorToGenerator, which pairs by
// GetName.
template <typename FEdit>
void CRuleScript::ForEachProperty(const QString& strPattern, const QString& strKey, FEdit edit)
{
    // Returning before the lookup also keeps the declaring pass from warning about objects that do
    // not match.
    if (m_bDeclaring)
        return;
    std::vector<ZelPropertyContainer*> apObjects;
    if (!FindObjects(strPattern, apObjects))
        return;
    for (ZelPropertyContainer* pObject : apObjects)
    {
        ZelProperty* pProperty = pObject->FindPropertyByEditorName(strKey);
        if (pProperty == nullptr)
        {
            Warn(Quoted("Could not find property '%1' in object '%2'", strKey, pObject->GetName()));
            // A pattern may match objects of different kinds, so one without the key is reported
            // and the others are still edited.
            continue;
        }
        edit(pObject, pProperty);
    }
}

// ---- Values ----

// Edits are committed and not read back: a read would run the object's update at once, for every
// call, where one update before the next compute does the same work once.
void CRuleScript::SetPropertyValue(const QString& strPattern, const QString& strKey, double dValue,
                                   const QString& strText)
{
    ForEachProperty(strPattern, strKey, [&](ZelPropertyContainer* pObject, ZelProperty* pProperty) {
        // Spline properties are handled before the type switch because their base value is set
        // through their own interface. Here an equal value is left alone and adds no undo record,
        // while the plain kinds below are recorded and written on every call.
        if (auto* pSpline = dynamic_cast<CSplineProperty*>(pProperty))
        {
            if (pSpline->GetBaseValue() != float(dValue))
            {
                RecordUndo(pObject);
                pSpline->SetValue(float(dValue));
            }
            return;
        }
        switch (pProperty->GetType())
        {
        case PT_BOOLEAN:
            RecordUndo(pObject);
            // A number counts as true when it is above zero: 0.5 gives true, 0 and -1 give false.
            pProperty->SetBool(dValue > 0.0);
            break;
        case PT_INTEGER:
            RecordUndo(pObject);
            pProperty->SetInt(RoundHalfAway(dValue));
            break;
        case PT_REAL:
            RecordUndo(pObject);
            // The value is narrowed to float first, so the property gets the float nearest to the
            // script's number: 0.1 is stored as about 0.100000001.
            pProperty->SetReal(double(float(dValue)));
            break;
        case PT_STRING:
        case PT_FILENAME:
        case PT_FOLDER:
            RecordUndo(pObject);
            // Text kinds take strText and ignore dValue; the numeric kinds above do the reverse.
            pProperty->SetString(strText);
            break;
        default:
            Warn(Quoted("Could not set property '%1' in object '%2'", strKey, pObject->GetName()));
            break;
        }
    });
}

void CRuleScript::SetPropertyVariance(const QString& strPattern, const QString& strKey, double dValue)
{
    ForEachProperty(strPattern, strKey, [&](ZelPropertyContainer* pObject, ZelProperty* pProperty) {
        auto* pSpline = dynamic_cast<CSplineProperty*>(pProperty);
        if (pSpline == nullptr)
        {
            Warn(Quoted("Property '%1' in object '%2' does not have variance", strKey, pObject->GetName()));
            return;
        }
        if (pSpline->GetVariance() != float(dValue))
        {
            RecordUndo(pObject);
            pSpline->SetVariance(float(dValue));
        }
    });
}

void CRuleScript::SetPropertyVarianceDistribution(const QString& strPattern, const QString& strKey,
                                                  const QString& strStyle)
{
    ForEachProperty(strPattern, strKey, [&](ZelPropertyContainer* pObject, ZelProperty* pProperty) {
        auto* pSpline = dynamic_cast<CSplineProperty*>(pProperty);
        if (pSpline == nullptr)
        {
            Warn(Quoted("Property '%1' in object '%2' does not have variance", strKey, pObject->GetName()));
            return;
        }
        // The style name must match exactly, with case, so "gaussian" is refused with a warning.
        // Curve preset names, in contrast, are compared without case.
        int nDistribution = 0;
        if (strStyle == QLatin1String("Gaussian"))
            nDistribution = CSplineProperty::kDistributionGaussian;
        else if (strStyle == QLatin1String("Uniform"))
            nDistribution = CSplineProperty::kDistributionUniform;
        else
        {
            Warn(Quoted("Property '%1' in object '%2' must use 'Uniform' or 'Gaussian' to set the variance distribution",
                        strKey, pObject->GetName()));
            return;
        }
        // Committed like the other variance edits, so that the object recomputes with it.
        if (pSpline->GetDistribution() != nDistribution)
        {
            RecordUndo(pObject);
            pSpline->SetDistribution(nDistribution);
            pSpline->ValueChanged();
        }
    });
}

void CRuleScript::SetPropertyVarianceCohesion(const QString& strPattern, const QString& strKey, double dValue)
{
    SetSplineField(strPattern, strKey, float(dValue), &CSplineProperty::SetCohesion);
}

void CRuleScript::SetPropertyVarianceCohesionScale(const QString& strPattern, const QString& strKey, double dValue)
{
    SetSplineField(strPattern, strKey, float(dValue), &CSplineProperty::SetCohesionScale);
}

void CRuleScript::SetPropertyVarianceCohesionOffset(const QString& strPattern, const QString& strKey, double dValue)
{
    SetSplineField(strPattern, strKey, float(dValue), &CSplineProperty::SetCohesionOffset);
}

// pSet selects which cohesion field is written, so the three public setters share the lookup, the
// undo record and the commit. The value is not compared with the old one: setting the same number
// again still records and commits.
void CRuleScript::SetSplineField(const QString& strPattern, const QString& strKey, float fValue,
                                 void (CSplineProperty::*pSet)(float))
{
    ForEachProperty(strPattern, strKey, [&](ZelPropertyContainer* pObject, ZelProperty* pProperty) {
        auto* pSpline = dynamic_cast<CSplineProperty*>(pProperty);
        if (pSpline == nullptr)
        {
            Warn(Quoted("Property '%1' in object '%2' does not have variance", strKey, pObject->GetName()));
            return;
        }
        RecordUndo(pObject);
        (pSpline->*pSet)(fValue);
        // The commit has to follow the setter, so that whatever reacts to it sees the new field.
        pSpline->ValueChanged();
    });
}

void CRuleScript::SetPropertyEnable(const QString& strPattern, const QString& strKey, bool bValue)
{
    ForEachProperty(strPattern, strKey, [&](ZelPropertyContainer* pObject, ZelProperty* pProperty) {
        auto* pSpline = dynamic_cast<CSplineProperty*>(pProperty);
        // A property without an enable switch is passed over without a warning, unlike the
        // variance and curve edits.
        if (pSpline == nullptr || !pSpline->HasOption(CSplineProperty::kHasEnableSwitch))
            return;
        RecordUndo(pObject);
        pSpline->SetOption(CSplineProperty::kEnableState, bValue);
        pSpline->ValueChanged();
    });
}

// ---- Curves ----

void CRuleScript::SetPropertyCurvePoints(const QString& strPattern, const QString& strKey, std::int32_t nLevel,
                                         const std::vector<SCurvePoint>& aPoints)
{
    // The shape is checked before any object is looked up, so a bad table gives one warning
    // however many objects match, and it does so in the declaring pass too.
    if (aPoints.size() < 2)
    {
        Warn(QString::asprintf("Property curves expect at least two points, got %d\n", int(aPoints.size())));
        return;
    }
    // The curve has to span x from 0 to 1. The comparison is exact, so a first point at 0.001 is
    // refused, as is a last point at 0.999.
    if (aPoints.front().m_fX != 0.0f)
    {
        Warn(QString::asprintf("Property curves expect the first point's X coordinate to be 0.0, got %g\n",
                               double(aPoints.front().m_fX)));
        return;
    }
    if (aPoints.back().m_fX != 1.0f)
    {
        Warn(QString::asprintf("Property curves expect the last point's X coordinate to be 1.0, got %g\n",
                               double(aPoints.back().m_fX)));
        return;
    }
    ZelBezierSpline curve;
    for (const SCurvePoint& point : aPoints)
    {
        // The tangent is split into a unit direction and a length, as AddControlPoint takes them:
        // (3, 4) has length 5 and direction (0.6, 0.8). A zero tangent keeps the default
        // direction, which avoids a division by zero.
        const float fLength = std::sqrt(point.m_fTangentX * point.m_fTangentX + point.m_fTangentY * point.m_fTangentY);
        ZelBezierSpline::SPoint direction;
        if (fLength > 0.0f)
            direction = {point.m_fTangentX / fLength, point.m_fTangentY / fLength};
        curve.AddControlPoint({point.m_fX, point.m_fY}, direction, fLength);
    }
    ApplyPropertyCurve(strPattern, strKey, nLevel, curve);
}

void CRuleScript::SetPropertyCurvePreset(const QString& strPattern, const QString& strKey, std::int32_t nLevel,
                                         const QString& strPreset)
{
    ZelBezierSpline curve;
    // The search starts at 1, so preset 0 cannot be chosen by name.
    for (int nPreset = 1; nPreset < ZelBezierSpline::c_nPresetCount; ++nPreset)
    {
        const QString strName = QString::fromStdString(GetCurvePresetName(nPreset));
        if (strName.size() == strPreset.size() && strName.compare(strPreset, Qt::CaseInsensitive) == 0)
        {
            curve.SetPreset(nPreset);
            break;
        }
    }
    // A curve whose x does not rise all the way is no preset; with no match there are no points.
    float fPrevious = -0.00001f;
    // Samples the curve at 1001 parameters from 0 to 1 and requires x to grow at each step. The
    // start just below zero lets a first x of 0 pass; if x then stayed 0, the second sample would
    // fail, since 0 > 0 is false. The negated comparison refuses NaN as well.
    for (int i = 0; i <= 1000; ++i)
    {
        const float fX = curve.PointAtParameter(float(i) / 1000.0f).m_fX;
        if (!(fX > fPrevious))
        {
            Warn(QString::asprintf("Unknown property curve preset [%s]\n", strPreset.toUtf8().constData()));
            return;
        }
        fPrevious = fX;
    }
    ApplyPropertyCurve(strPattern, strKey, nLevel, curve);
}

// Both curve setters end here with a finished curve. The level picks the target: below 0 the
// profile curve, 1 and up the parent curve at index level - 1, while 0 is refused. An equal curve
// is left alone, so repeated runs with unchanged rules add no undo records for it.
void CRuleScript::ApplyPropertyCurve(const QString& strPattern, const QString& strKey, std::int32_t nLevel,
                                     const ZelBezierSpline& curve)
{
    ForEachProperty(strPattern, strKey, [&](ZelPropertyContainer* pObject, ZelProperty* pProperty) {
        auto* pSpline = dynamic_cast<CSplineProperty*>(pProperty);
        if (nLevel < 0)
        {
            if (pSpline == nullptr || !pSpline->HasOption(CSplineProperty::kProfileCurveInUse))
            {
                Warn(Quoted("Property '%1' in object '%2' does not have a profile curve", strKey, pObject->GetName()));
                return;
            }
            const ZelBezierSpline* pOld = pSpline->GetProfileCurve();
            if (pOld != nullptr && CurvesEqual(*pOld, curve))
                return;
            RecordUndo(pObject);
            pSpline->SetProfileCurve(curve);
            return;
        }
        if (pSpline == nullptr || !pSpline->HasOption(CSplineProperty::kParentCurvesInUse))
        {
            Warn(Quoted("Property '%1' in object '%2' does not have a parent curve", strKey, pObject->GetName()));
            return;
        }
        if (nLevel < 1)
        {
            Warn(QStringLiteral("Parent levels must be 1 or greater"));
            return;
        }
        // An object that is not a generator keeps an empty ancestor list, so any parent level is
        // refused for it. A generator with two ancestors accepts levels 1 and 2 and refuses 3.
        std::vector<CGenerator*> apAncestors;
        if (auto* pGenerator = dynamic_cast<CGenerator*>(pObject); pGenerator != nullptr && m_pModel != nullptr)
            m_pModel->GetAncestorGenerators(pGenerator, apAncestors);
        if (nLevel > int(apAncestors.size()))
        {
            Warn(QStringLiteral("Object '%1' has only %2 parent levels").arg(pObject->GetName()).arg(apAncestors.size()));
            return;
        }
        std::vector<ZelBezierSpline>& aCurves = pSpline->GetParentCurves();
        if (int(aCurves.size()) >= nLevel && CurvesEqual(aCurves[size_t(nLevel - 1)], curve))
            return;
        RecordUndo(pObject);
        // The list may be shorter than the ancestor chain. It is lengthened to reach the level,
        // after the undo record, so that the record still has the old count. Setting level 3 on a
        // list of one curve makes it three long and writes index 2.
        if (int(aCurves.size()) < nLevel)
            pSpline->SetParentCurveCount(nLevel);
        pSpline->GetParentCurves()[size_t(nLevel - 1)] = curve;
        // The curve was assigned straight into the property's list, which tells nobody, so the
        // commit has to be made here.
        pSpline->ValueChanged();
    });
}

// ---- Blends ----

void CRuleScript::LerpGeneratorToGenerator(const QString& strTarget, const QString& strSource,
                                           const QString& strDestination, float fPercent)
{
    if (m_bDeclaring)
        return;
    std::vector<ZelPropertyContainer*> apTargets;
    if (!FindObjects(strTarget, apTargets))
    {
        Warn(Quoted("Could not find target object '%1'", strTarget));
        return;
    }
    ZelPropertyContainer* apEnds[2] = {nullptr, nullptr};
    const QString* apPatterns[2] = {&strSource, &strDestination};
    const char* aszMissing[2] = {"Could not find source object '%1'", "Could not find destination object '%1'"};
    const char* aszSeveral[2] = {"More than one source object named '%1' discovered",
                                 "More than one destination object named '%1' discovered"};
    for (int i = 0; i < 2; ++i)
    {
        std::vector<ZelPropertyContainer*> apFound;
        if (!FindObjects(*apPatterns[i], apFound))
        {
            Warn(Quoted(aszMissing[i], *apPatterns[i]));
            return;
        }
        if (apFound.size() > 1)
        {
            Warn(Quoted(aszSeveral[i], *apPatterns[i]));
            return;
        }
        apEnds[i] = apFound.front();
    }
    const int nCount = apEnds[0]->GetPropertyCount();
    for (ZelPropertyContainer* pTarget : apTargets)
    {
        // Equal property counts stand in for a check that the three objects are of one kind. A
        // target that fails is skipped and the next one is still tried.
        if (pTarget->GetPropertyCount() != nCount || apEnds[1]->GetPropertyCount() != nCount)
        {
            Warn(QStringLiteral("Property count mismatch"));
            continue;
        }
        // One record covers all the property writes below, since LerpProperty records no undo
        // itself.
        RecordUndo(pTarget);
        std::vector<ZelProperty*> apProperties;
        pTarget->GetProperties(apProperties, false);
        // Paired by key: objects of one kind may hold their properties in different orders.
        for (ZelProperty* pProperty : apProperties)
        {
            ZelProperty* pSource = apEnds[0]->FindProperty(pProperty->GetName());
            ZelProperty* pDestination = apEnds[1]->FindProperty(pProperty->GetName());
            // A key missing from either end leaves that target property as it was, without a
            // warning.
            if (pSource != nullptr && pDestination != nullptr)
                LerpProperty(pProperty, pSource, pDestination, fPercent);
        }
    }
}

// Writes the mix of source and destination into the target; the target's old value has no weight
// in it. Any other caller must record undo first. Properties whose name contains "Seed" are left
// out, as a value between two seeds has no meaning as a mix.
void CRuleScript::LerpProperty(ZelProperty* pTarget, ZelProperty* pSource, ZelProperty* pDestination, float fPercent)
{
    if (pTarget == nullptr || pSource == nullptr || pDestination == nullptr ||
        pTarget->GetName().contains(QLatin1String("Seed")))
        return;
    // 0 gives the source and 1 the destination: from 10 to 20 at 0.25 gives 12.5. The percentage
    // is not clamped, so 1.5 gives 25.
    auto blend = [fPercent](float fFrom, float fTo) { return fFrom + (fTo - fFrom) * fPercent; };

    if (auto* pT = dynamic_cast<CSplineProperty*>(pTarget))
    {
        auto* pS = dynamic_cast<CSplineProperty*>(pSource);
        auto* pD = dynamic_cast<CSplineProperty*>(pDestination);
        if (pS == nullptr || pD == nullptr)
        {
            Warn(QStringLiteral("Property type mismatch"));
            return;
        }
        // Collects changes from the parent curves and the profile curve, so that both need a
        // single commit at the end.
        bool bCurvesChanged = false;
        // The source's options decide which parts are blended, here and in the checks below.
        if (pS->HasOption(CSplineProperty::kHasValue))
        {
            const float fT = pT->GetBaseValue();
            const float fS = pS->GetBaseValue();
            const float fD = pD->GetBaseValue();
            // Nothing is written when all three values already agree.
            if (!(fT == fS && fS == fD))
                pT->SetValue(blend(fS, fD));
        }
        if (pS->HasOption(CSplineProperty::kParentCurvesInUse))
        {
            std::vector<ZelBezierSpline>& aT = pT->GetParentCurves();
            const std::vector<ZelBezierSpline>& aS = pS->GetParentCurves();
            const std::vector<ZelBezierSpline>& aD = pD->GetParentCurves();
            // Curves are paired by index, so the three lists must be equally long. On a mismatch
            // the parent curves are skipped, and the profile and variance are still blended.
            if (aT.size() != aS.size() || aS.size() != aD.size())
                Warn(QStringLiteral("Parent curve count mismatch"));
            else
            {
                for (std::size_t i = 0; i < aT.size(); ++i)
                {
                    // Blend overwrites the target curve in place, so a copy is needed to tell
                    // afterwards whether it changed.
                    const ZelBezierSpline old(aT[i]);
                    aT[i].Blend(aS[i], aD[i], fPercent);
                    bCurvesChanged = bCurvesChanged || !CurvesEqual(old, aT[i]);
                }
            }
        }
        if (pS->HasOption(CSplineProperty::kProfileCurveInUse))
        {
            // The curves are dereferenced below, so all three properties must have one before the
            // blend.
            pT->EnsureProfileCurve();
            pD->EnsureProfileCurve();
            pS->EnsureProfileCurve();
            const ZelBezierSpline old(*pT->GetProfileCurve());
            pT->GetProfileCurve()->Blend(*pS->GetProfileCurve(), *pD->GetProfileCurve(), fPercent);
            bCurvesChanged = bCurvesChanged || !CurvesEqual(old, *pT->GetProfileCurve());
        }
        if (pS->HasOption(CSplineProperty::kVarianceInUse))
        {
            const float fVariance = blend(pS->GetVariance(), pD->GetVariance());
            if (fVariance != pT->GetVariance())
                pT->SetVariance(fVariance);
        }
        // A changed curve is an edit too: without a commit the object would not recompute.
        if (bCurvesChanged)
            pT->ValueChanged();
        return;
    }

    // The target's type decides how both ends are read.
    switch (pTarget->GetType())
    {
    case PT_BOOLEAN:
        // A boolean cannot be mixed, so it switches above the middle: at exactly 0.5 the source
        // still holds.
        pTarget->SetBool(fPercent > 0.5f ? pDestination->GetBool() : pSource->GetBool());
        break;
    case PT_INTEGER:
        // Rounds the mix to the nearest integer: from 1 to 4 at 0.5 gives 2.5, stored as 3.
        pTarget->SetInt(RoundHalfAway(double(blend(float(pSource->GetInt()), float(pDestination->GetInt())))));
        break;
    case PT_REAL:
        pTarget->SetReal(double(blend(float(pSource->GetReal()), float(pDestination->GetReal()))));
        break;
    // Other kinds, such as text and file names, keep the target's value.
    default:
        break;
    }
}

// ---- Scene ----

void CRuleScript::SetSeason(float fValue)
{
    if (m_bDeclaring || m_pModel == nullptr)
        return;
    // Works on a local copy and hands the whole record back at the end, so the other timeline
    // fields keep their values.
    STimelineData timeline = m_pModel->GetTimelineData();
    // Limits the season to 0 to 1, so 1.4 becomes 1. The comparison below uses the limited value:
    // asking for 1.4 again when the season is already 1 changes nothing.
    const float fSeason = std::max(std::min(fValue, 1.0f), 0.0f);
    if (timeline.m_fSeason == fSeason)
        return;
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        // The season is saved with the document's own record.
        CTreeDocument* pDocument = pApp->GetActiveDocument();
        // The document is recorded when it is the active one and owns this very model; otherwise
        // its undo record would belong to another tree.
        if (pDocument != nullptr && &pDocument->GetModel() == m_pModel)
            RecordUndo(pDocument);
    }
    timeline.m_fSeason = fSeason;
    m_pModel->SetTimelineData(timeline);
}

void CRuleScript::SetVisible(const QString& strPattern, bool bVisible, bool bDescendants)
{
    std::vector<ZelPropertyContainer*> apObjects;
    if (!m_bDeclaring && FindObjects(strPattern, apObjects))
    {
        auto show = [&](ZelPropertyContainer* pObject) {
            auto* pNode = dynamic_cast<ZelNode*>(pObject);
            // Matched objects that are not nodes are skipped, as are nodes already in the wanted
            // state, which keeps them out of the undo step.
            if (pNode == nullptr || pNode->IsHidden() == !bVisible)
                return;
            RecordUndo(pObject);
            pNode->SetHidden(!bVisible);
        };
        for (ZelPropertyContainer* pObject : apObjects)
        {
            show(pObject);
            auto* pGenerator = dynamic_cast<CGenerator*>(pObject);
            if (!bDescendants || pGenerator == nullptr)
                continue;
            std::vector<CGenerator*> apBelow;
            // The model pointer needs no test here, because FindObjects returns false without a
            // model.
            m_pModel->GetDescendantGenerators(pGenerator, apBelow);
            for (CGenerator* pBelow : apBelow)
                show(pBelow);
        }
    }
    // These requests stand outside the branch above, so they are made even when nothing matched or
    // the script is only declaring.
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestGenerationEditorRefresh(true, false);
        pApp->RequestRedraw();
    }
}

void CRuleScript::Randomize(const QString& strPattern, std::int32_t nSeed, bool bDescendants)
{
    // A seed of 0 means no reroll: the generators keep their present values.
    if (m_bDeclaring || nSeed == 0)
        return;
    std::vector<ZelPropertyContainer*> apObjects;
    if (!FindObjects(strPattern, apObjects))
        return;
    std::uint32_t uCursor = 0;
    // A single cursor runs through the whole call, so the result depends on the seed and on the
    // order of generators. The same seed and the same tree repeat the result, while a generator
    // added early in the order can shift the draws of those after it.
    SeedRandomIndex(uCursor, std::uint32_t(nSeed));
    auto reroll = [&](CGenerator* pGenerator) {
        RecordUndo(pGenerator);
        pGenerator->Randomize(&uCursor, true);
    };
    for (ZelPropertyContainer* pObject : apObjects)
    {
        auto* pGenerator = dynamic_cast<CGenerator*>(pObject);
        if (pGenerator == nullptr)
            continue;
        // The matched generator comes before its descendants. One that matches the pattern and
        // also lies below another match is rerolled each time it is reached, and the last reroll
        // stands.
        reroll(pGenerator);
        if (!bDescendants)
            continue;
        std::vector<CGenerator*> apBelow;
        m_pModel->GetDescendantGenerators(pGenerator, apBelow);
        for (CGenerator* pBelow : apBelow)
            reroll(pBelow);
    }
}
