/*
 * Builds the widgets of one image row inside a QWidget passed in by the caller and keeps plain
 * pointers to the parts that must be reached later. setupUi has to run before the pointers are
 * used, since they start out null. Qt's parent links own the widgets, so the pointers dangle once
 * pForm is destroyed. The combos are left empty and no signal is connected here.
 */
#pragma once

#include "gui/kit/CColorButton.h"
#include "gui/kit/CNoWheelComboBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

// The form of one image row of the Render Images dialog.
class Ui_RenderModeImage
{
public:
    QHBoxLayout* m_pLayout = nullptr;
    QGroupBox* m_pName = nullptr;
    QToolButton* m_pDelete = nullptr;
    QLineEdit* m_pSuffix = nullptr;
    CNoWheelComboBox* m_pRGB = nullptr;
    CColorButton* m_pBackgroundRGB = nullptr;
    CNoWheelComboBox* m_pAlpha = nullptr;
    CColorButton* m_pBackgroundAlpha = nullptr;

    void setupUi(QWidget* pForm)
    {
        pForm->setObjectName(QStringLiteral("RenderModeImage"));
        pForm->setWindowTitle(QStringLiteral("Form"));
        pForm->resize(426, 147);
        m_pLayout = new QHBoxLayout(pForm);
        m_pLayout->setSpacing(4);
        m_pLayout->setContentsMargins(4, 4, 4, 4);
        m_pName = new QGroupBox(pForm);
        m_pName->setObjectName(QStringLiteral("m_pName"));
        // Grid columns are 0 for labels, 1 for the field, 2 for the colour button and 3 for the
        // delete button, which has row 0 to itself. Column 1 alone has a stretch, so it takes the
        // extra width.
        auto* pGrid = new QGridLayout(m_pName);
        pGrid->setSpacing(4);
        pGrid->setContentsMargins(4, 0, 0, 4);
        pGrid->setColumnStretch(1, 1);
        m_pDelete = new QToolButton(m_pName);
        m_pDelete->setObjectName(QStringLiteral("m_pDelete"));
        pGrid->addWidget(m_pDelete, 0, 3);
        // Reads m_pName when called and parents the label to it, so the group box must exist
        // first; nRow must match the row of the field that the label belongs to.
        const auto Label = [this, pGrid](const char* pszText, int nRow) {
            auto* pLabel = new QLabel(QString::fromLatin1(pszText), m_pName);
            pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            pGrid->addWidget(pLabel, nRow, 0);
        };
        Label("Suffix", 1);
        m_pSuffix = new QLineEdit(m_pName);
        m_pSuffix->setObjectName(QStringLiteral("m_pSuffix"));
        m_pSuffix->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        pGrid->addWidget(m_pSuffix, 1, 1);
        Label("RGB", 2);
        m_pRGB = new CNoWheelComboBox(m_pName);
        m_pRGB->setObjectName(QStringLiteral("m_pRGB"));
        pGrid->addWidget(m_pRGB, 2, 1);
        m_pBackgroundRGB = new CColorButton(m_pName);
        m_pBackgroundRGB->setObjectName(QStringLiteral("m_pBackgroundRGB"));
        pGrid->addWidget(m_pBackgroundRGB, 2, 2);
        Label("Alpha", 3);
        m_pAlpha = new CNoWheelComboBox(m_pName);
        m_pAlpha->setObjectName(QStringLiteral("m_pAlpha"));
        pGrid->addWidget(m_pAlpha, 3, 1);
        m_pBackgroundAlpha = new CColorButton(m_pName);
        m_pBackgroundAlpha->setObjectName(QStringLiteral("m_pBackgroundAlpha"));
        pGrid->addWidget(m_pBackgroundAlpha, 3, 2);
        m_pLayout->addWidget(m_pName);
    }
};
