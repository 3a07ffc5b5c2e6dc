#include "gui/assets/CMaterialGroupChildWidget.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CSplineButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>

CMaterialGroupChildWidget::CMaterialGroupChildWidget(ZelPropertyContainer& container, QWidget* pParent)
    : QWidget(pParent), m_container(container)
{
    setObjectName(QStringLiteral("MaterialGroupChild"));
    auto* pGrid = new QGridLayout(this);
    pGrid->setSpacing(4);
    pGrid->setContentsMargins(4, 4, 4, 4);
    m_pPreview = new QPushButton(this);
    m_pPreview->setObjectName(QStringLiteral("m_pPreview"));
    m_pPreview->setIconSize(QSize(50, 50));
    m_pPreview->setFixedSize(56, 56);
    m_pMaterial = new CNoWheelComboBox(this);
    m_pMaterial->setObjectName(QStringLiteral("m_pMaterial"));
    // Long material names must not widen the row past a narrow dock.
    m_pMaterial->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pMaterial->setMinimumContentsLength(8);
    m_pDelete = new QToolButton(this);
    m_pDelete->setObjectName(QStringLiteral("m_pDelete"));
    m_pDelete->setIcon(CSVGIconEngine::Icon(QStringLiteral("x")));
    m_pWeight = new CDoubleSpinBox(this);
    m_pWeight->setObjectName(QStringLiteral("m_pWeight"));
    m_pWeight->setMinimumWidth(75);
    m_pWeight->setRange(0.0, 100.0);
    m_pWeight->setDecimals(3);
    m_pWeight->setSingleStep(0.001);
    m_pWeight->setValue(1.0);
    m_pSeason = new CSplineButton(this);
    m_pSeason->setObjectName(QStringLiteral("CurveButton"));
    pGrid->addWidget(m_pPreview, 0, 0, 2, 1);
    pGrid->addWidget(m_pMaterial, 0, 1, 1, 6);
    pGrid->addWidget(m_pDelete, 0, 8);
    auto* pWeightLabel = new QLabel(tr("Weight"), this);
    pWeightLabel->setObjectName(QStringLiteral("label"));
    pGrid->addWidget(pWeightLabel, 1, 1);
    pGrid->addWidget(m_pWeight, 1, 2);
    auto* pSeasonLabel = new QLabel(tr("   Season"), this);
    pSeasonLabel->setObjectName(QStringLiteral("label_2"));
    pGrid->addWidget(pSeasonLabel, 1, 4);
    pGrid->addWidget(m_pSeason, 1, 5);
    pGrid->addItem(new QSpacerItem(483, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 6);

    m_pSeasonCurve = new CSplineProperty(QStringLiteral("SeasonCurve"), &m_container);
    m_pSeasonCurve->SetEnableFlags(false, true);
    m_container.AddProperty(m_pSeasonCurve);
}

CMaterialGroupChildWidget::~CMaterialGroupChildWidget()
{
    m_container.DeleteProperty(m_pSeasonCurve);
}
