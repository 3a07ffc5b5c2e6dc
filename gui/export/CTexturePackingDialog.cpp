/*
 * Lets the user build a list of output rows and turns them into a texture packer on disk. The rows
 * live in a vertical layout that ends in a spacer, and Rows() reads them back from there both for
 * the limit in Add() and for the saving. Ok and Cancel only end the dialog; the files are written
 * when SavePacking() is called, which reads the widgets and so needs the dialog to be still alive.
 */
#include "gui/export/CTexturePackingDialog.h"

#include "export/TexturePackerFiles.h"
#include "framework/ZelSysApp.h"
#include "gui/export/CTexturePackingTexture.h"
#include "gui/kit/CMessageBox.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace
{
// Numbers new rows across the dialogs of the process; each dialog starts it again.
int s_nRowCounter = 0;

// Single bits, so that buttons can be joined into one mask: Yes and No together give 0x50.
constexpr int kPackingOk = 0x1;
constexpr int kPackingYes = 0x10;
constexpr int kPackingNo = 0x40;
} // namespace

CTexturePackingDialog::CTexturePackingDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    // Must come before the Add() at the end of the constructor: that row takes number 0 and an
    // empty suffix, and the next takes 1 and gets "_tex2".
    s_nRowCounter = 0;
    setWindowTitle(QStringLiteral("Texture Packing Setup"));
    resize(565, 412);
    auto* pMain = new QVBoxLayout(this);
    auto* pNote = new QLabel(
        QStringLiteral("<p align=\"center\">More advanced handling can be achieved by editing the texture packing "
                       "shaders directly; see the <a href=\"https://arborvane.org/manual/texture-packing.html\">texture "
                       "packing</a> page of the online manual.</p>"),
        this);
    pNote->setTextFormat(Qt::RichText);
    pNote->setWordWrap(true);
    pNote->setOpenExternalLinks(true);
    pMain->addWidget(pNote);

    auto* pSettings = new QGroupBox(QStringLiteral("Settings"), this);
    auto* pForm = new QFormLayout(pSettings);
    m_pName = new QLineEdit(QStringLiteral("New Texture Packer"), pSettings);
    m_pName->setObjectName(QStringLiteral("m_pName"));
    pForm->addRow(QStringLiteral("Name"), m_pName);
    pMain->addWidget(pSettings);

    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setObjectName(QStringLiteral("m_pScrollArea"));
    m_pScrollArea->setWidgetResizable(true);
    m_pTextures = new QWidget(m_pScrollArea);
    m_pTextures->setObjectName(QStringLiteral("m_pTextures"));
    m_pTextureLayout = new QVBoxLayout(m_pTextures);
    m_pTextureLayout->setSpacing(5);
    m_pTextureLayout->setContentsMargins(5, 5, 5, 5);
    // Takes up the spare height so that the rows stay at the top. It has to remain the last item,
    // because Add() inserts just before the end.
    m_pTextureLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_pScrollArea->setWidget(m_pTextures);
    pMain->addWidget(m_pScrollArea, 1);

    auto* pAddRow = new QHBoxLayout;
    pAddRow->addStretch(1);
    m_pAdd = new QPushButton(QStringLiteral("Add Texture"), this);
    m_pAdd->setObjectName(QStringLiteral("m_pAdd"));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press this
    // one while it has the focus.
    m_pAdd->setAutoDefault(false);
    pAddRow->addWidget(m_pAdd);
    pMain->addLayout(pAddRow);
    connect(m_pAdd, &QPushButton::clicked, this, &CTexturePackingDialog::Add);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pMain->addWidget(pButtons);
    Add();
}

std::vector<CTexturePackingTexture*> CTexturePackingDialog::Rows() const
{
    std::vector<CTexturePackingTexture*> apRows;
    // The spacer has no widget, so the cast gives null and skips it. A deleted row stays in the
    // layout until the event loop destroys it, hence the second test.
    for (int i = 0; i < m_pTextureLayout->count(); ++i)
        if (auto* pRow = qobject_cast<CTexturePackingTexture*>(m_pTextureLayout->itemAt(i)->widget()))
            if (!pRow->IsDeleted())
                apRows.push_back(pRow);
    return apRows;
}

void CTexturePackingDialog::Add()
{
    // Rows deleted but not yet gone do not count against the limit.
    if (Rows().size() >= std::size_t(TexturePackerFiles::kMaxTextures))
    {
        CMessageBox::Warning(this, QStringLiteral("There is a limit of 16 textures during texture packing"), kPackingOk, kPackingOk);
        return;
    }
    // Numbers are not given back on deletion: with rows 0, 1 and 2 made, deleting row 1 and adding
    // another gives number 3, "_tex4", which cannot clash with the "_tex3" still there.
    auto* pRow = new CTexturePackingTexture(m_pTextures, s_nRowCounter++);
    // With only the spacer present the count is 1 and the row goes in at 0; the next goes in at 1,
    // so display order is the order of adding.
    m_pTextureLayout->insertWidget(m_pTextureLayout->count() - 1, pRow);
}

void CTexturePackingDialog::Help()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ShowHelpPage(QStringLiteral("texture-packing.html"));
}

void CTexturePackingDialog::keyPressEvent(QKeyEvent* pEvent)
{
    // Enter in the name field must not accept the dialog.
    if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter)
        return;
    CClickAwayDialog::keyPressEvent(pEvent);
}

// The name is checked before it becomes part of a path, and the user is asked about replacing
// before anything is written.
QString CTexturePackingDialog::SavePacking()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    QString strData = pApp != nullptr ? pApp->GetAppDataFolder() : QString();
    // Without an application object, or when it names no folder, Qt's own per-user data location
    // is used.
    if (strData.isEmpty())
        strData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString strFolder = QDir(strData).filePath(QStringLiteral("texture_packing"));
    const QString strName = m_pName->text();
    const QString strProblem = TexturePackerFiles::CheckName(strName);
    if (!strProblem.isEmpty())
    {
        CMessageBox::Warning(this, strProblem, kPackingOk, kPackingOk);
        return QString();
    }
    const QString strDefinition = QDir(strFolder).filePath(strName + QStringLiteral(".xml"));
    // Only the definition file decides whether a packer of this name exists. Any answer other than
    // Yes ends the save.
    if (QFileInfo::exists(strDefinition)
        && CMessageBox::Question(this,
                                 QStringLiteral("A texture packer \"%1\" exists already. Replace it?").arg(strName),
                                 kPackingYes | kPackingNo, kPackingNo) != kPackingYes)
        return QString();
    std::vector<TexturePackerFiles::STexture> aTextures;
    // Outputs are passed on in display order. If the user deleted every row, the list is empty.
    for (CTexturePackingTexture* pRow : Rows())
        aTextures.push_back(pRow->GetTexture());
    QString strError;
    if (!TexturePackerFiles::Write(strFolder, strName, aTextures, strError))
    {
        CMessageBox::Error(this, strError, kPackingOk, kPackingOk);
        return QString();
    }
    CMessageBox::Information(this,
                             QStringLiteral("New texture packer \"") + strName + QStringLiteral("\" written to\n\n")
                                 + QDir::toNativeSeparators(strDefinition),
                             kPackingOk, kPackingOk);
    return strName;
}
