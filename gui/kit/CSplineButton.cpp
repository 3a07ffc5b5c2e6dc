/*
 * Draws a small preview of a curve and lets the user copy or paste it from a right-click menu.
 * SetSplineProperties chooses the properties and the mode, and that mode decides which of two
 * static clipboards is used and which curve is painted. Drawing and copying read the first
 * property, while pasting writes to every one. The button stores plain pointers and deletes none
 * of them, so the list must be set again before its properties go away.
 */
#include "gui/kit/CSplineButton.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/SplineCurveViews.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

CSplineButton::CSplineButton(QWidget* pParent) : QPushButton(pParent) {}

// The static is created on the first call and handed out by reference, so all buttons share it and
// callers assign straight into it.
ZelBezierSpline& CSplineButton::CopiedCurve()
{
    static ZelBezierSpline s_curve;
    return s_curve;
}

std::vector<ZelBezierSpline>& CSplineButton::CopiedParentCurves()
{
    static std::vector<ZelBezierSpline> s_aCurves;
    return s_aCurves;
}

// A profile curve counts as copied once it has control points; parent curves count once the list
// is not empty. The two clipboards are independent, so a copied profile curve does not enable
// Paste on a parent curve button.
bool CSplineButton::CanPaste(bool bProfileMode)
{
    return bProfileMode ? !CopiedCurve().GetControlPoints().empty() : !CopiedParentCurves().empty();
}

void CSplineButton::SetSplineProperties(const std::vector<ZelProperty*>& apProperties, bool bProfileMode,
                                        bool bDimmed)
{
    m_apProperties.clear();
    for (ZelProperty* pProperty : apProperties)
    {
        // This test is what makes the static_cast valid; null entries and properties of other
        // kinds are dropped silently.
        if (pProperty != nullptr && pProperty->IsSplineProperty())
            m_apProperties.push_back(static_cast<CSplineProperty*>(pProperty));
    }
    m_bProfileMode = bProfileMode;
    m_bDimmed = bDimmed;
    update();
}

void CSplineButton::CopyCurve()
{
    if (m_apProperties.empty())
        return;
    CSplineProperty* pFirst = m_apProperties.front();
    // A missing curve is copied as the curve it stands for, without making it.
    if (m_bProfileMode)
        CopiedCurve() = ShownProfileCurve(pFirst);
    else
        CopiedParentCurves() = pFirst->GetParentCurves();
}

// Overwrites the curve of every property held, and does nothing when there is no property or the
// clipboard for this mode is empty.
void CSplineButton::PasteCurve()
{
    if (m_apProperties.empty() || !CanPaste(m_bProfileMode))
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    for (CSplineProperty* pProperty : m_apProperties)
    {
        // The undo record has to be taken before the assignment below, or it would hold the pasted
        // curve instead of the old one.
        if (pApp != nullptr)
            pApp->AddUndo(pProperty->GetContainer(), QStringLiteral("curve edit"), false);
        if (m_bProfileMode)
        {
            // A property may have no profile curve yet, so one is made before the pointer is
            // dereferenced.
            pProperty->EnsureProfileCurve();
            *pProperty->GetProfileCurve() = CopiedCurve();
        }
        else
        {
            pProperty->GetParentCurves() = CopiedParentCurves();
        }
        pProperty->ValueChanged();
        pProperty->GetReal();
    }
    // One refresh after the loop serves all the pasted properties.
    if (pApp != nullptr)
        pApp->RequestPropertyBarRefresh(false, false);
    update();
}

bool CSplineButton::event(QEvent* pEvent)
{
    // A disabled button leaves the wheel to the sheet around it.
    if (pEvent->type() == QEvent::Wheel && !isEnabled())
    {
        // An ignored event that also returns false is passed on by Qt to the parent widget, which
        // can then scroll.
        pEvent->ignore();
        return false;
    }
    return QPushButton::event(pEvent);
}

void CSplineButton::mousePressEvent(QMouseEvent* pEvent)
{
    // The menu needs a right click and at least one property; other presses keep the normal button
    // behaviour, including the click signal.
    if (pEvent->button() != Qt::RightButton || m_apProperties.empty())
    {
        QPushButton::mousePressEvent(pEvent);
        return;
    }
    pEvent->accept();
    QMenu menu(this);
    QAction* pCopy = menu.addAction(tr("Copy"));
    QAction* pPaste = menu.addAction(tr("Paste"));
    pPaste->setEnabled(CanPaste(m_bProfileMode));
    // exec blocks until the menu closes and returns null when it is dismissed, which matches
    // neither action below.
    QAction* pChosen = menu.exec(mapToGlobal(pEvent->position().toPoint()));
    if (pChosen == pCopy)
        CopyCurve();
    else if (pChosen == pPaste)
        PasteCurve();
}

void CSplineButton::paintEvent(QPaintEvent* /*pEvent*/)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const float fScale = pApp != nullptr ? pApp->GetDevicePixelRatio(false) : 1.0f;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 3.0 * fScale, 3.0 * fScale);
    painter.setClipPath(clip);
    painter.fillRect(rect(), QColor(0, 0, 0, !isEnabled() || m_bDimmed ? 30 : 60));
    // Only the background is painted while a rebuild of the property bar is pending, so the stored
    // property pointers are not read during that time.
    if (m_apProperties.empty() || (pApp != nullptr && pApp->IsPropertyBarRebuildPending()))
        return;

    const CSplineProperty* pProperty = m_apProperties.front();
    const ZelBezierSpline* pCurve = nullptr;
    int nLevel = 0;
    QColor colour;
    bool bClamp = false;
    if (!m_bProfileMode)
    {
        // At least one level is assumed, so the level search has something to work with even when
        // there are no ancestor generators.
        const int nLevels = std::max<int>(1, int(SplineAncestorGenerators(pProperty).size()));
        nLevel = FindShownParentLevel(pProperty, nLevels);
        pCurve = &ShownParentCurve(pProperty, nLevel);
        colour = pProperty->HasOption(CSplineProperty::kHighlightCurve) ? QColor(180, 0, 180) : QColor(157, 192, 113);
        bClamp = pProperty->HasOption(CSplineProperty::kParentClamp);
    }
    else
    {
        // The option tests below run in order and the first match sets the colour, so a property
        // with several options takes the earliest one.
        pCurve = &ShownProfileCurve(pProperty);
        if (pProperty->HasOption(CSplineProperty::kDistributionCurve))
            colour = QColor(230, 180, 0);
        else if (pProperty->HasOption(CSplineProperty::kCurveOnly))
            colour = QColor(204, 102, 76);
        else if (pProperty->HasOption(CSplineProperty::kLevelOfDetailCurve))
            colour = QColor(69, 106, 242);
        else if (pProperty->HasOption(CSplineProperty::kAlongParent))
            colour = QColor(157, 192, 113);
        else
            colour = QColor(124, 149, 164);
        bClamp = pProperty->HasOption(CSplineProperty::kProfileClamp);
    }
    if (!isEnabled())
        colour = QColor(150, 150, 150);

    // A button one pixel wide has no segment to draw.
    const int nWidth = width();
    if (nWidth >= 2)
    {
        std::vector<float> afValues(size_t(nWidth), 0.0f);
        // Starting from 0 to 1 keeps a curve inside that range at its true height, and the span is
        // never below 1, so the division below cannot be by zero. Only a curve that goes outside
        // shrinks the picture.
        float fLow = 0.0f;
        float fHigh = 1.0f;
        for (int i = 0; i < nWidth; ++i)
        {
            // Widget y grows downwards, so the value is flipped: a curve value of 1 becomes 0 and
            // is drawn at the top. Dividing by the width less one makes the last column sample
            // exactly 1.
            float fValue = 1.0f - pCurve->Evaluate(float(i) / float(nWidth - 1));
            if (bClamp)
                fValue = std::clamp(fValue, 0.0f, 1.0f);
            afValues[size_t(i)] = fValue;
            fLow = std::min(fLow, fValue);
            fHigh = std::max(fHigh, fValue);
        }
        // With a height of 22 and flipped values from -0.5 to 1, the scale is 20 / 1.5, about 13.3
        // pixels per unit; -0.5 lands at y 0.5 and 1 at y 20.5.
        const float fPixels = float(height() - 2) / (fHigh - fLow);
        std::vector<QPointF> aPoints(static_cast<size_t>(nWidth));
        for (int i = 0; i < nWidth; ++i)
            aPoints[size_t(i)] = QPointF(i, (afValues[size_t(i)] - fLow) * fPixels + 0.5f);
        painter.setPen(QPen(colour, fScale + 0.5f));
        for (int i = 0; i + 1 < nWidth; ++i)
            painter.drawLine(aPoints[size_t(i)], aPoints[size_t(i) + 1]);
        // Darker dashes go over the line already drawn. At scale 1 a dash is 3 pixels, so segments
        // 0 to 2 are dark, 3 to 5 keep the base colour, and so on.
        if (m_bProfileMode && pProperty->HasOption(CSplineProperty::kAlongParent))
        {
            painter.setPen(QPen(colour.darker(200), fScale + 0.5f));
            const float fDash = 3.0f * fScale;
            for (int i = 0; i + 1 < nWidth; ++i)
            {
                if (int(std::floor(float(i) / fDash)) % 2 == 0)
                    painter.drawLine(aPoints[size_t(i)], aPoints[size_t(i) + 1]);
            }
        }
    }
    painter.setClipping(false);
    // Levels count from zero but are shown from one, so level 1 prints "2"; the first level gets
    // no number.
    if (!m_bProfileMode && nLevel > 0)
    {
        painter.setPen(QColor(255, 255, 255, 210));
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignBottom, QString::number(nLevel + 1));
    }
}
