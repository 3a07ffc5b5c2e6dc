/*
 * Builds a small click-away window with a density slider and three buttons for the ways of
 * generating outline points, but generates nothing itself. It connects no signals:
 * COptimalMeshDialog creates it, connects the buttons through the public members and reads the
 * slider when one of them is clicked.
 */
#include "gui/cutout/CAutoGenerationDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

CAutoGenerationDialog::CAutoGenerationDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName(QStringLiteral("CAutoGenerationDialog"));
    setWindowTitle(tr("Generate Points"));
    resize(318, 212);
    auto* pLayout = new QVBoxLayout(this);
    auto* pNote = new QLabel(tr("Generating points will replace any existing points.\nFor best results, first use "
                                "straighten tool."),
                             this);
    pNote->setAlignment(Qt::AlignCenter);
    pNote->setWordWrap(false);
    pLayout->addWidget(pNote);
    pLayout->addWidget(new QLabel(tr("Point density"), this));
    m_pGenerateVertices = new QSlider(Qt::Horizontal, this);
    m_pGenerateVertices->setObjectName(QStringLiteral("m_pGenerateVertices"));
    // A slider position, not a number of points; the reader converts it with CutoutDensityCount.
    m_pGenerateVertices->setRange(0, 10000);
    m_pGenerateVertices->setPageStep(100);
    m_pGenerateVertices->setValue(2500);
    pLayout->addWidget(m_pGenerateVertices);
    auto* pButtons = new QHBoxLayout;
    const QString strIcons = QCoreApplication::applicationDirPath() + QStringLiteral("/../app_data/Asset Bars/");
    // Each button is a child of this dialog at once, while pButtons gets its place in the window
    // only when it is added to pLayout below.
    auto makeButton = [&](const char* pszName, const QString& strText, const char* pszIcon) {
        auto* pButton = new QToolButton(this);
        pButton->setObjectName(QString::fromLatin1(pszName));
        pButton->setText(strText);
        pButton->setIcon(QIcon(strIcons + QLatin1String(pszIcon)));
        pButton->setIconSize(QSize(48, 48));
        pButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        pButtons->addWidget(pButton);
        return pButton;
    };
    m_pGenerateSlicesLR = makeButton("m_pGenerateSlicesLR", tr("Generate slices with center line"), "SlicesCenter.png");
    m_pGenerateSlices = makeButton("m_pGenerateSlices", tr("Generate slices"), "Slices.png");
    m_pGenerateAdaptive = makeButton("m_pGenerateAdaptive", tr("Generate adaptive points"), "Adaptive.png");
    pLayout->addLayout(pButtons);
    // With all labels and buttons in place, the window shrinks to the least size its layout needs,
    // replacing the size set at the top.
    resize(minimumSizeHint());
}
