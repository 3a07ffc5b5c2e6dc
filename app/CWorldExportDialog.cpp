/*
 * Asks for the three choices of a world building export: where instance names come from, how many
 * tiles to write and the file format. The caller can preset them with the setters, runs the dialog
 * and reads the getters once it is accepted; the export itself is not started here.
 */
#include "app/CWorldExportDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

CWorldExportDialog::CWorldExportDialog(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(tr("Export World Building Data"));
    setObjectName(QStringLiteral("WorldExportDialog"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pForm = new QFormLayout;
    m_pNameSource = new QComboBox;
    m_pNameSource->setObjectName(QStringLiteral("m_pNameSource"));
    // The position is the value GetNameSource() returns, so the order of the entries matters to
    // the callers.
    m_pNameSource->addItems({tr("Mesh file"), tr("Mesh name"), tr("Material name"), tr("Generator name")});
    pForm->addRow(tr("Instance names"), m_pNameSource);
    m_pTiles = new QSpinBox;
    m_pTiles->setObjectName(QStringLiteral("m_pTiles"));
    m_pTiles->setRange(1, 100);
    m_pTiles->setToolTip(tr("Tiles on each side of the tree's own: 1 writes the placements once, 2 a block of 3 by 3"));
    pForm->addRow(tr("Tiles"), m_pTiles);
    m_pFormat = new QComboBox;
    m_pFormat->setObjectName(QStringLiteral("m_pFormat"));
    m_pFormat->addItems({tr("World building file (ASCII)"), tr("Forest file")});
    pForm->addRow(tr("Format"), m_pFormat);
    pLayout->addLayout(pForm);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

int CWorldExportDialog::GetNameSource() const
{
    return m_pNameSource->currentIndex();
}

void CWorldExportDialog::SetNameSource(int nSource)
{
    // With four entries 7 becomes 3 and -1 becomes 0. Unclamped, an index outside the list would
    // leave nothing selected and the getter would return -1.
    m_pNameSource->setCurrentIndex(std::clamp(nSource, 0, m_pNameSource->count() - 1));
}

int CWorldExportDialog::GetTileCount() const
{
    return m_pTiles->value();
}

void CWorldExportDialog::SetTileCount(int nTiles)
{
    // The spin box keeps its own range: 0 becomes 1 and 500 becomes 100.
    m_pTiles->setValue(nTiles);
}

int CWorldExportDialog::GetFormat() const
{
    return m_pFormat->currentIndex();
}

void CWorldExportDialog::SetFormat(int nFormat)
{
    // Clamped like the name source, here to 0 or 1.
    m_pFormat->setCurrentIndex(std::clamp(nFormat, 0, m_pFormat->count() - 1));
}
