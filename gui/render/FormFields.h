/*
 * Creates form parts with their settings already applied on the Qt parent passed in, so that
 * dialogs only have to place them.
 */
#pragma once

#include "gui/kit/CDoubleSpinBox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QString>

// Pieces the render dialogs' forms share.
namespace FormFields
{
// The group's form: right-aligned labels, spacing and margins 4.
inline QFormLayout* GroupForm(QGroupBox* pGroup)
{
    auto* pForm = new QFormLayout(pGroup);
    pForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pForm->setSpacing(4);
    pForm->setContentsMargins(4, 4, 4, 4);
    return pForm;
}

inline CDoubleSpinBox* NumberBox(QWidget* pParent, const char* pszName, int nDecimals, double dMinimum,
                                 double dMaximum, double dStep, double dValue)
{
    auto* pSpin = new CDoubleSpinBox(pParent);
    pSpin->setObjectName(QString::fromLatin1(pszName));
    // Decimals and range go before the value, because a Qt spin box rounds and clamps to them:
    // with 2 decimals and a range of 0 to 1, 1.5 becomes 1.
    pSpin->setDecimals(nDecimals);
    pSpin->setRange(dMinimum, dMaximum);
    pSpin->setSingleStep(dStep);
    pSpin->setValue(dValue);
    return pSpin;
}
} // namespace FormFields
