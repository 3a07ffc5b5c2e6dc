/*
 * Turns a scanned template catalogue into rows of icon buttons on a scrolling page and passes the
 * file behind a clicked button to the generation editor. The constructor scans first and builds
 * second, because the list is made from the stored catalogue. Each tool button carries its path as
 * a dynamic property, so one slot can serve them all through sender().
 */
#include "gui/generation/CAddTemplateDialog.h"

#include "framework/ZelSysApp.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/generation/CTemplateButton.h"
#include "gui/kit/CFlowLayout.h"
#include "model/document/TemplateCatalogue.h"

#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Recursive, because a nested layout holds items of its own. takeAt hands each item to the caller,
// so whatever is taken out must be deleted here.
void EmptyTemplateLayout(QLayout* pLayout)
{
    while (QLayoutItem* pItem = pLayout->takeAt(0))
    {
        if (QLayout* pChild = pItem->layout())
        {
            EmptyTemplateLayout(pChild);
            // A QLayout is its own layout item, so this also frees pItem; deleting both would free
            // the same object twice.
            delete pChild;
        }
        else
        {
            // Deleting an item does not delete its widget, hence the two deletes. A spacer has no
            // widget, and deleting null does nothing.
            delete pItem->widget();
            delete pItem;
        }
    }
}

} // namespace

CAddTemplateDialog::CAddTemplateDialog(QWidget* pParent, CGenerationEditor* pEditor)
    : CClickAwayDialog(pParent), m_pEditor(pEditor)
{
    setWindowTitle(tr("Add Geometry"));
    setMinimumSize(600, 600);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 4, 0, 0);
    pLayout->setSpacing(0);
    auto* pScroll = new QScrollArea(this);
    pScroll->setContentsMargins(0, 0, 0, 0);
    pScroll->setWidgetResizable(true);
    pLayout->addWidget(pScroll);
    auto* pPage = new QWidget;
    pPage->setContentsMargins(0, 0, 0, 0);
    m_pList = new QVBoxLayout(pPage);
    m_pList->setContentsMargins(0, 0, 0, 0);
    m_pList->setSpacing(4);
    pScroll->setWidget(pPage);
    // Scanned when the picker is made; the main window keeps one for the session.
    ZelSysApp* pApp = ZelSysApp::Get();
    m_aCatalogue = ScanTemplateFolders(pApp != nullptr ? pApp->GetAppDirectory() : QString());
    BuildTemplateList();
}

void CAddTemplateDialog::BuildTemplateList()
{
    // Makes a repeated call replace the rows and the closing spacer instead of adding a second set
    // below them.
    EmptyTemplateLayout(m_pList);
    for (const STemplateCategory& category : m_aCatalogue)
    {
        // A category without a name gets its row of buttons but no heading.
        if (!category.m_strName.isEmpty())
            m_pList->addWidget(new QLabel(category.m_strName));
        auto* pRow = new QWidget;
        pRow->setObjectName(QStringLiteral("m_pTemplateList"));
        pRow->setContentsMargins(4, 4, 4, 4);
        auto* pFlow = new CFlowLayout(pRow, -1, -1, -1);
        pFlow->setContentsMargins(0, 0, 0, 0);
        m_pList->addWidget(pRow);
        for (const STemplateEntry& entry : category.m_aEntries)
        {
            auto* pButton = new CTemplateButton(pRow);
            QToolButton* pTool = pButton->GetToolButton();
            // AddTemplate reads this property under the same name; the two must change together.
            pTool->setProperty("filename", entry.m_strPath);
            pTool->setToolTip(entry.m_strDescription);
            pTool->setIcon(QIcon(entry.m_strIconPath));
            connect(pTool, &QToolButton::clicked, this, &CAddTemplateDialog::AddTemplate);
            pButton->GetLabel()->setText(entry.m_strName);
            pFlow->addWidget(pButton);
        }
    }
    // The spacer takes the spare height, so the rows stay together at the top when the page is
    // taller than they are.
    m_pList->addItem(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Expanding));
}

void CAddTemplateDialog::AddTemplate()
{
    // sender() is null when the slot is called directly rather than by a signal, and the call then
    // does nothing.
    auto* pButton = qobject_cast<QToolButton*>(sender());
    if (pButton == nullptr || m_pEditor == nullptr)
        return;
    m_pEditor->AddTemplateFile(pButton->property("filename").toString().toStdString());
}
