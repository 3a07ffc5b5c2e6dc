/*
 * Carries out the wind object's commands: copying and pasting its settings, switching wind and
 * gusting, selecting generators by wind level and dumping the Visual Effects curves as source
 * text. Copy and paste meet in the shared property clipboard, where a label marks the record as a
 * wind object's. Paste writes its values between BeginBulkEdit() and FinishBulkEdit(), which hold
 * the update step back and then bring the host's wind state up to date in one go. The application
 * object may be absent; the commands then still change the settings but skip undo and refresh
 * requests.
 */
#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyClipboard.h"
#include "framework/ZelStaticTables.h"
#include "framework/ZelSysApp.h"
#include "scene/wind/IWindGenerators.h"
#include "scene/wind/IWindHost.h"
#include "scene/wind/SWindAnimationState.h"

#include <QFile>

#include <vector>

namespace
{
// Puts the number in place of "%1": "VFX Branch Motion:Level %1:" with 3 gives "VFX Branch
// Motion:Level 3:".
QString FanCommandsKey(const char* pPattern, int nNumber)
{
    return QString::fromLatin1(pPattern).arg(nNumber);
}

// Appends one braced block that rebuilds the curve point by point in a local spline and then
// assigns it to the array member. A null curve adds nothing, so a missing property leaves a gap in
// the dump and not a broken block.
void AppendFanCurveBlock(QByteArray& text, CSplineProperty* pCurve, const char* pArray, int nIndex,
                         const char* pMember)
{
    if (pCurve == nullptr)
        return;
    // The loop below dereferences the profile curve, so it must exist first. This acts on the live
    // property, not on a copy.
    pCurve->EnsureProfileCurve();
    text += "\t{ ";
    text += "\t\tZelBezierSpline cSpline; ";
    for (const ZelBezierSpline::SControlPoint& point : pCurve->GetProfileCurve()->GetControlPoints())
    {
        // Each number is padded to eight characters with four decimals, so 0.5 is written as two
        // spaces and "0.5000f". Finer differences are lost in the dump.
        text += QString::asprintf("\t\tcSpline.AddControlPoint(ZelVec2(%8.4ff, %8.4ff), ZelVec2(%8.4ff, %8.4ff), "
                                  "%8.4ff); ",
                                  double(point.m_fX), double(point.m_fY), double(point.m_fTangentX),
                                  double(point.m_fTangentY), double(point.m_fLength))
                    .toLatin1();
    }
    text += QString::asprintf("\t\t*%s[%d].%s->GetProfileSpline( ) = cSpline; ", pArray, nIndex, pMember).toLatin1();
    // The written base value is the constant 1.0, whatever value the property holds now.
    text += QString::asprintf("\t\t%s[%d].%s->SetValue(1.0f); ", pArray, nIndex, pMember).toLatin1();
    text += "\t}\n";
}

// The counterpart for plain numbers: a single SetAsFloat line with the property's current value,
// and again nothing for a null property.
void AppendFanValueBlock(QByteArray& text, ZelProperty* pProperty, const char* pArray, int nIndex, const char* pMember)
{
    if (pProperty == nullptr)
        return;
    text += "\t{ ";
    text += QString::asprintf("\t\t%s[%d].%s->SetAsFloat(%8.4ff); ", pArray, nIndex, pMember, pProperty->GetReal())
                .toLatin1();
    text += "\t}\n";
}
} // namespace

// ---- Clipboard ----

void CFan::CopySettings()
{
    SPropertyClipboard& clipboard = ZelPropertyClipboard();
    // Emptied first, so that values from an earlier copy can't mix with this record.
    clipboard.Clear();
    // CanPaste() compares against this same tag; the two must stay in step or paste refuses every
    // copy.
    clipboard.m_strLabel = QLatin1String(c_szFanClipboardTag);
    for (int i = 0; i < GetPropertyCount(); ++i)
        CapturePropertyValue(GetProperty(i), clipboard.m_aValues);
    // The paste command's enabled state follows the clipboard.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(true, false);
}

// Needs both the label and at least one value, so an empty record counts as nothing to paste.
bool CFan::CanPaste() const
{
    const SPropertyClipboard& clipboard = ZelPropertyClipboard();
    return clipboard.m_strLabel == QLatin1String(c_szFanClipboardTag) && !clipboard.m_aValues.empty();
}

bool CFan::Paste()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Another object's values would land on whatever keys happen to match.
    if (!CanPaste())
    {
        ZelSysApp::PrintMessage(pApp, "<warning>The clipboard holds no wind settings to paste; the wind object "
                                      "is unchanged.\n");
        return false;
    }
    const SPropertyClipboard& clipboard = ZelPropertyClipboard();
    BeginBulkEdit();
    // The undo step is requested before the loop writes its first value, while the old settings
    // are still in place.
    if (pApp != nullptr)
        pApp->AddUndo(this, QStringLiteral("wind object paste"), false);
    std::vector<ZelProperty*> apProperties;
    GetProperties(apProperties, false);
    for (const SCopiedProperty& value : clipboard.m_aValues)
    {
        // Buttons are commands, not settings.
        ZelProperty* pTarget = FindProperty(value.m_strName);
        // Copying captures every property, buttons included, so they are filtered out here. A name
        // this object doesn't have is skipped too, and the remaining values still go in.
        if (pTarget == nullptr || IsActionProperty(pTarget))
            continue;
        value.ApplyTo(apProperties);
    }
    if (m_pStrength != nullptr)
        m_pStrength->GetReal();
    // Nothing between BeginBulkEdit() and here may return early, or the update step would stay
    // held back.
    FinishBulkEdit();
    if (pApp != nullptr)
        pApp->RequestPropertyBarRefresh(true, false);
    return true;
}

// ---- Menu toggles ----

void CFan::ToggleEnabled()
{
    if (m_pEnabled != nullptr)
        m_pEnabled->SetBool(!m_pEnabled->GetBool());
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        // The key and the menus flip it past the property bar, whose box must show it too.
        pApp->RequestPropertyBarRefresh(false, false);
        pApp->RequestRedraw();
        pApp->RequestGenerationEditorRefresh(false, false);
        pApp->RequestWindowRefresh();
    }
}

void CFan::ToggleGusting()
{
    if (ZelProperty* pGusting = Find("Gusting:Enabled"))
        pGusting->SetBool(!pGusting->GetBool());
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestPropertyBarRefresh(false, false);
        pApp->RequestRedraw();
        pApp->RequestWindowRefresh();
    }
}

// Switches gusting off whatever its state, so calling it twice is harmless, unlike
// ToggleGusting().
void CFan::DisableGusting()
{
    if (ZelProperty* pGusting = Find("Gusting:Enabled"))
        pGusting->SetBool(false);
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestRedraw();
        pApp->RequestWindowRefresh();
    }
}

// ---- Level selection ----

bool CFan::SelectGeneratorsOfWindLevel(int nLevel)
{
    IWindGenerators* pGenerators = m_pHost != nullptr ? m_pHost->GetWindGenerators() : nullptr;
    std::vector<int> anFound;
    std::vector<SWindNodeMeasure> aNodes;
    // Without a host or generators the loop ends at once, anFound stays empty and the call takes
    // the "none found" path below.
    for (int g = 0; pGenerators != nullptr && g < pGenerators->GetGeneratorCount(); ++g)
    {
        pGenerators->GetNodeMeasures(g, aNodes);
        for (const SWindNodeMeasure& node : aNodes)
        {
            if (node.m_nWindLevel == nLevel)
            {
                anFound.push_back(g);
                // One matching node is enough; leaving here lists each generator once, however
                // many of its nodes are on the level.
                break;
            }
        }
    }
    if (anFound.empty())
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->ShowInformation(QStringLiteral("No generators currently use this wind level."), 1, 1);
        return false;
    }
    // pGenerators can't be null here, because anFound only gets entries through it.
    pGenerators->SelectGenerators(anFound);
    return true;
}

// ---- Curve dump ----

bool CFan::InternalUse(const QString& strFolder)
{
    QByteArray text;
    text += "////////// BRANCHES /////////////\n";
    // Index 0 is the shared block and 1 to 4 are the levels, so the array index equals the level
    // number.
    for (int i = 0; i < 5; ++i)
    {
        const QString strPrefix = i == 0 ? QStringLiteral("VFX Branch Motion:Shared:")
                                         : FanCommandsKey("VFX Branch Motion:Level %1:", i);
        AppendFanCurveBlock(text, FindCurve(strPrefix + QStringLiteral("Bend")), "m_asVfxBranches", i, "m_pBend");
        AppendFanCurveBlock(text, FindCurve(strPrefix + QStringLiteral("Frequency")), "m_asVfxBranches", i,
                            "m_pFrequency");
        AppendFanCurveBlock(text, FindCurve(strPrefix + QStringLiteral("Turbulence")), "m_asVfxBranches", i,
                            "m_pTurbulence");
        // The shared block has "Twist" and "Start" where the levels have "Flexibility" and
        // "Independence"; both variants go to the same array members.
        AppendFanCurveBlock(text, FindCurve(strPrefix + (i == 0 ? QStringLiteral("Twist") : QStringLiteral("Flexibility"))),
                            "m_asVfxBranches", i, "m_pFlexibility");
        AppendFanValueBlock(text, FindProperty(strPrefix + (i == 0 ? QStringLiteral("Start") : QStringLiteral("Independence"))),
                            "m_asVfxBranches", i, "m_pIndependence");
    }
    text += "////////// LEAVES /////////////\n";
    for (int i = 0; i < 2; ++i)
    {
        // Groups are numbered from 1 in the keys but from 0 in the array: i = 0 reads "Group 1"
        // and writes index 0.
        const QString strPrefix = FanCommandsKey("VFX Leaf Motion:Group %1:", i + 1);
        const char* pArray = "m_asVfxLeafGroups";
        AppendFanCurveBlock(text, FindCurve(strPrefix + QStringLiteral("Bend")), pArray, i, "m_pBend");
        AppendFanCurveBlock(text, FindCurve(strPrefix + QStringLiteral("Turbulence:Frequency")), pArray, i,
                            "m_pTurbulenceFrequency");
        AppendFanCurveBlock(text, FindCurve(strPrefix + QStringLiteral("Turbulence:Amount")), pArray, i, "m_pTurbulence");
        AppendFanValueBlock(text, FindProperty(strPrefix + QStringLiteral("Turbulence:Independence")), pArray, i,
                            "m_pTurbulenceIndependence");
        AppendFanCurveBlock(text, FindCurve(strPrefix + QStringLiteral("Flutter:Frequency")), pArray, i,
                            "m_pFlutterFrequency");
        AppendFanCurveBlock(text, FindCurve(strPrefix + QStringLiteral("Flutter:Amount")), pArray, i, "m_pFlutter");
    }
    text += "////////// FRONDS /////////////\n";
    {
        const QString strPrefix = FanCommandsKey("VFX Frond Motion:Group %1:", 1);
        const char* pArray = "m_asVfxFrondGroups";
        AppendFanCurveBlock(text, FindCurve(strPrefix + QStringLiteral("Bend")), pArray, 0, "m_pBend");
        AppendFanCurveBlock(text, FindCurve(strPrefix + QStringLiteral("Turbulence:Frequency")), pArray, 0,
                            "m_pTurbulenceFrequency");
        AppendFanCurveBlock(text, FindCurve(strPrefix + QStringLiteral("Turbulence:Amount")), pArray, 0, "m_pTurbulence");
        AppendFanValueBlock(text, FindProperty(strPrefix + QStringLiteral("Turbulence:Independence")), pArray, 0,
                            "m_pTurbulenceIndependence");
        // The "Ripple" value goes to the member called m_pTurbulenceFlexibility.
        AppendFanValueBlock(text, FindProperty(strPrefix + QStringLiteral("Turbulence:Ripple")), pArray, 0,
                            "m_pTurbulenceFlexibility");
    }

    // Only a folder the user chose receives the file.
    QFile file(strFolder + QStringLiteral("/wizard_help.cpp"));
    // The tests run left to right: an empty folder stops before open(), which would otherwise aim
    // at the file system's root. An existing file is overwritten, and a write that fails or falls
    // short of the text's size also counts as failure.
    if (strFolder.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text) != text.size())
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL]Couldn't open CFan::InternalUse( ) file.\n");
        return false;
    }
    return true;
}

// ---- Bulk edits ----

void CFan::BeginBulkEdit()
{
    // A plain flag, not a counter: pairs don't nest, and the first FinishBulkEdit() ends the hold
    // for all.
    m_bSuppressActions = true;
}

void CFan::FinishBulkEdit()
{
    // The update step was held back while the values went in; its whole reaction runs once now,
    // and the switches just written count as the chosen kind's own.
    m_bSuppressActions = false;
    // Set before Refresh(), so that an update step sees the kind as already handled and doesn't
    // force its switches over the values just written.
    m_nForcedLegacyKind = GetWindKind();
    // Runs even without a host; everything after the null check needs the host's wind state.
    Refresh();
    if (m_pHost == nullptr)
        return;
    SWindAnimationState& state = m_pHost->GetWindState();
    UpdateLegacyFeatures(state, true);
    m_pHost->OnWindModeChanged();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
    m_pHost->MarkWindParametersDirty();
    UpdateWindState(state);
}
