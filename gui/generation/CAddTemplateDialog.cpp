#include "gui/generation/CAddTemplateDialog.h"

#include "framework/ZelSysApp.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/generation/CTemplateButton.h"
#include "gui/kit/CFlowLayout.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// GUI thread only; new template files show up at the next start.
std::vector<STemplateCategory>& TemplateCatalogue()
{
    static std::vector<STemplateCategory> s_aCatalogue;
    return s_aCatalogue;
}

void EmptyTemplateLayout(QLayout* pLayout)
{
    while (QLayoutItem* pItem = pLayout->takeAt(0))
    {
        if (QLayout* pChild = pItem->layout())
        {
            EmptyTemplateLayout(pChild);
            delete pChild;
        }
        else
        {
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
    if (TemplateCatalogue().empty())
        ScanTemplateFolders();
    BuildTemplateList();
}

const std::vector<STemplateCategory>& CAddTemplateDialog::GetCatalogue()
{
    return TemplateCatalogue();
}

void CAddTemplateDialog::ScanTemplateFolders()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strApp = pApp != nullptr ? pApp->GetAppDirectory() : QString();
    const QString strRoot = strApp + QStringLiteral("/../templates");
    std::vector<STemplateCategory>& aCatalogue = TemplateCatalogue();
    aCatalogue.push_back({});
    const QDir root(strRoot);
    if (root.exists())
    {
        for (const QString& strFolder :
             root.entryList(QDir::Dirs | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted))
            aCatalogue.push_back({strFolder, {}});
    }
    const QRegularExpression leading(QStringLiteral("^_*"));
    for (STemplateCategory& category : aCatalogue)
    {
        const QDir folder(category.m_strName.isEmpty() ? strRoot : strRoot + u'/' + category.m_strName);
        if (!folder.exists())
            continue;
        for (const QString& strFile : folder.entryList({QStringLiteral("*.avt")},
                                                       QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::Unsorted))
        {
            STemplateEntry entry;
            entry.m_strPath = folder.absolutePath() + u'/' + strFile;
            entry.m_strName = QString(strFile).remove(leading).replace(u'_', u' ');
            entry.m_strName.chop(4);
            const int nDot = entry.m_strPath.lastIndexOf(u'.');
            const QString strStem = nDot >= 0 ? entry.m_strPath.left(nDot) : entry.m_strPath;
            QFile description(strStem + QStringLiteral(".txt"));
            if (description.open(QIODevice::ReadOnly | QIODevice::Text))
                entry.m_strDescription = QString::fromUtf8(description.readAll());
            if (QFile::exists(strStem + QStringLiteral(".png")))
                entry.m_icon = QIcon(strStem + QStringLiteral(".png"));
            if (entry.m_icon.isNull() && QFile::exists(strApp + QStringLiteral("/../app_data/arborvane.png")))
                entry.m_icon = QIcon(strApp + QStringLiteral("/../app_data/arborvane.png"));
            category.m_aEntries.push_back(entry);
        }
    }
}

void CAddTemplateDialog::BuildTemplateList()
{
    EmptyTemplateLayout(m_pList);
    for (const STemplateCategory& category : TemplateCatalogue())
    {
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
            pTool->setProperty("filename", entry.m_strPath);
            pTool->setToolTip(entry.m_strDescription);
            pTool->setIcon(entry.m_icon);
            connect(pTool, &QToolButton::clicked, this, &CAddTemplateDialog::AddTemplate);
            pButton->GetLabel()->setText(entry.m_strName);
            pFlow->addWidget(pButton);
        }
    }
    m_pList->addItem(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Expanding));
}

void CAddTemplateDialog::AddTemplate()
{
    auto* pButton = qobject_cast<QToolButton*>(sender());
    if (pButton == nullptr || m_pEditor == nullptr)
        return;
    m_pEditor->AddTemplateFile(pButton->property("filename").toString().toStdString());
}
