/*
 * Four combo boxes share one list of choices, and the index in that list is the value exchanged
 * with the owner. SetChoices() loads the boxes silently and GetChoices() reads them, while
 * ShowAt() places the pop-up and can be used again on the same object.
 */
#include "gui/export/CVertexColorPacking.h"

#include "gui/kit/KeepWidgetOnScreen.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

CVertexColorPacking::CVertexColorPacking(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setWindowTitle(QStringLiteral("Edit Vertex Color"));
    resize(209, 138);
    auto* pMain = new QVBoxLayout(this);
    pMain->setContentsMargins(4, 4, 4, 4);
    pMain->setSpacing(4);
    auto* pGroup = new QGroupBox(this);
    auto* pForm = new QFormLayout(pGroup);
    pForm->setContentsMargins(4, 4, 4, 4);
    pForm->setSpacing(4);
    // The order is part of the interface, since choices travel as indices. SetChoices() depends on
    // there being ten entries and on "1.0" being at index 1.
    const QStringList astrChoices = {"0.0", "1.0", "Red", "Green", "Blue", "Blend", "AO", "Red * AO", "Green * AO",
                                     "Blue * AO"};
    const char* aszLabels[] = {"Red", "Green", "Blue", "Alpha"};
    const char* aszNames[] = {"m_pRed", "m_pGreen", "m_pBlue", "m_pAlpha"};
    QComboBox** appBoxes[] = {&m_pRed, &m_pGreen, &m_pBlue, &m_pAlpha};
    for (int c = 0; c < 4; ++c)
    {
        auto* pBox = new QComboBox(pGroup);
        pBox->setObjectName(QLatin1String(aszNames[c]));
        pBox->addItems(astrChoices);
        pForm->addRow(QLatin1String(aszLabels[c]), pBox);
        *appBoxes[c] = pBox;
    }
    pMain->addWidget(pGroup);
    hide();
    setFocusPolicy(Qt::StrongFocus);
}

void CVertexColorPacking::ShowAt(CVertexColorPacking* pPopup, const QPoint& position)
{
    // The size is settled before the pop-up is moved and fitted to the screen, so the fitting
    // deals with its final extent.
    pPopup->resize(pPopup->minimumSizeHint());
    pPopup->move(position);
    KeepWidgetOnScreen(pPopup);
    pPopup->show();
    pPopup->raise();
    pPopup->activateWindow();
    pPopup->m_pRed->setFocus();
}

// For example, {2, -1, 12, 0} shows "Red", "1.0", "1.0" and "0.0".
void CVertexColorPacking::SetChoices(const std::array<int, 4>& anChoices)
{
    const auto apBoxes = Selectors();
    for (std::size_t c = 0; c < 4; ++c)
    {
        // Any other index counts as "1.0".
        const int nChoice = anChoices[c] >= 0 && anChoices[c] <= 9 ? anChoices[c] : 1;
        // The owner reads all four back on every change: none may be read half set.
        const QSignalBlocker blocker(apBoxes[c]);
        // The blocker lasts for one pass of the loop, so the owner hears nothing of these changes.
        apBoxes[c]->setCurrentIndex(nChoice);
    }
}

std::array<int, 4> CVertexColorPacking::GetChoices() const
{
    const auto apBoxes = Selectors();
    std::array<int, 4> anChoices{};
    for (std::size_t c = 0; c < 4; ++c)
        anChoices[c] = apBoxes[c]->currentIndex();
    return anChoices;
}
