/*
 * Builds one material's row as a checkable group box holding a weight slider and three check
 * boxes, and leaves reading and connecting them to its owner through the public pointers. The
 * constructor also puts the row in front of its slider as an event filter, so wheel events can be
 * diverted before the slider sees them. SetBoxStyleSheet may be called again at any time, as it
 * recomputes the margins from scratch.
 */
#include "gui/export/CAtlasMaterialChildWidget.h"

#include "gui/kit/CClickSlider.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

CAtlasMaterialChildWidget::CAtlasMaterialChildWidget(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("AtlasMaterialChild"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    m_pBox = new QGroupBox(this);
    m_pBox->setObjectName(QStringLiteral("m_pBox"));
    // A checkable group box starts checked and disables its contents while unchecked, so an
    // excluded material's settings cannot be edited.
    m_pBox->setCheckable(true);
    m_pBox->setFocusPolicy(Qt::NoFocus);
    pLayout->addWidget(m_pBox);
    auto* pForm = new QFormLayout(m_pBox);
    pForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pForm->setSpacing(4);
    pForm->setContentsMargins(4, 4, 4, 4);
    m_pWeight = new CClickSlider(Qt::Horizontal, m_pBox);
    m_pWeight->setObjectName(QStringLiteral("m_pWeight"));
    m_pWeight->setRange(0, 1000);
    m_pWeight->setFocusPolicy(Qt::NoFocus);
    // Without this eventFilter would not see the slider's wheel events.
    m_pWeight->installEventFilter(this);
    const auto makeBox = [this](const char* pName, bool bChecked) {
        auto* pBox = new QCheckBox(m_pBox);
        pBox->setObjectName(QLatin1String(pName));
        pBox->setFocusPolicy(Qt::NoFocus);
        pBox->setChecked(bChecked);
        return pBox;
    };
    m_pFullHeight = makeBox("m_pFullHeight", false);
    m_pUpdateCutouts = makeBox("m_pUpdateCutouts", true);
    m_pUVArea = makeBox("m_pUVArea", false);
    pForm->addRow(QStringLiteral("Weight"), m_pWeight);
    pForm->addRow(QStringLiteral("Full height"), m_pFullHeight);
    pForm->addRow(QStringLiteral("Update cutouts"), m_pUpdateCutouts);
    pForm->addRow(QStringLiteral("Make UV area"), m_pUVArea);
}

// With a font height of 16 and an indicator of 13 the top margin becomes 4 + 16 = 20; with an
// empty sheet it goes back to 4. The sheet is applied first because it can change the font and the
// indicator being measured.
void CAtlasMaterialChildWidget::SetBoxStyleSheet(const QString& strStyle)
{
    m_pBox->setStyleSheet(strStyle);
    // A box drawn by a style sheet without a top margin puts its title inside its frame, over the
    // first row: the rows move down by the title's height.
    const int nTitle = strStyle.isEmpty() ? 0
                                          : std::max(m_pBox->fontMetrics().height(),
                                                     m_pBox->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, m_pBox));
    m_pBox->layout()->setContentsMargins(4, 4 + nTitle, 4, 4);
}

bool CAtlasMaterialChildWidget::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The list scrolls instead: the wheel goes to the row, which passes it up.
    if (pWatched == m_pWeight && pEvent->type() == QEvent::Wheel)
    {
        QCoreApplication::sendEvent(m_pBox, pEvent);
        // Returning true ends the event here, so the slider keeps its value.
        return true;
    }
    return QWidget::eventFilter(pWatched, pEvent);
}
