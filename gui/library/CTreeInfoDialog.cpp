/*
 * Shows a map of text entries as a form and reads the form back into a map. SetInfo spreads the
 * entries over the standard fields and the custom rows and keeps the surplus in m_mapUnshown;
 * GetInfo starts from that surplus and lets CollectInfo write the filled fields over it. The
 * choice buttons open menus read from an ini file and append the chosen text to their field. Copy
 * and Paste exchange entries through one static map, so they also work between dialogs.
 */
#include "gui/library/CTreeInfoDialog.h"

#include "framework/ZelDataFolders.h"
#include "gui/kit/CMenuToolButton.h"
#include "gui/kit/CSVGIconEngine.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QVBoxLayout>

namespace
{

// The position in this array ties together kapLabels, kapEditNames and m_apStandard, and the
// constructor and ChoiceButton use the same positions as plain numbers. Reordering means changing
// all of them. Index 8, the description, has its own multi-line widget, which is why the loops
// over the line edits stop at 8.
constexpr std::array<const char*, 9> kapKeys = {"Names",  "ScientificNames", "SpeciesCategories",
                                                "ModelCategories", "Biome", "Height", "Tags", "Author",
                                                "Description"};
constexpr std::array<const char*, 9> kapLabels = {"Common name(s)",   "Scientific name(s)", "Species categories",
                                                  "Model categories", "Biome",              "Height",
                                                  "Tags",             "Author",             "Description"};
constexpr std::array<const char*, 8> kapEditNames = {"m_pNames", "m_pScientific", "m_pSpecies", "m_pModels",
                                                     "m_pBiome", "m_pHeight",     "m_pTags",    "m_pAuthor"};

// The comparison is exact and case-sensitive, so "names" is not "Names" and is treated as a free
// entry.
bool IsStandardKey(const QString& strKey)
{
    for (const char* pszKey : kapKeys)
        if (strKey == QLatin1String(pszKey))
            return true;
    return false;
}

// Gives an empty string when the data folder is not found, rather than a bare file name under the
// root; ReadChoices takes that as having no choices.
QString ChoiceFilePath()
{
    const QString strAppData = ZelFindDataFolder(QStringLiteral("app_data"));
    return strAppData.isEmpty() ? QString() : strAppData + QStringLiteral("/TreeInfoChoices.ini");
}

} // namespace

const std::array<const char*, 9>& CTreeInfoDialog::StandardKeys()
{
    return kapKeys;
}

CTreeInfoDialog::TInfo& CTreeInfoDialog::Clipboard()
{
    // Created on first use and kept until the program ends, so copied entries outlive the dialog
    // they came from.
    static TInfo s_mapClipboard;
    return s_mapClipboard;
}

CTreeInfoDialog::CTreeInfoDialog(QWidget* pParent, const TInfo& mapInfo) : CClickAwayDialog(pParent)
{
    setObjectName(QStringLiteral("TreeInfoDialog"));
    setWindowTitle(tr("Tree Info"));
    resize(525, 596);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);

    auto* pCommon = new QGroupBox(tr("Common info"), this);
    auto* pCommonForm = new QFormLayout(pCommon);
    pCommonForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pCommonForm->setHorizontalSpacing(4);
    pCommonForm->setVerticalSpacing(4);
    pCommonForm->setContentsMargins(4, 4, 4, 4);
    // Every button made here is connected to the same slot. ChoiceButton tells them apart by
    // comparing the sender with the members, so each result must be stored in its member.
    const auto makeChoice = [this](const char* pszName) {
        auto* pButton = new CMenuToolButton(this);
        pButton->setObjectName(QLatin1String(pszName));
        pButton->setIcon(CSVGIconEngine::Icon(QStringLiteral("plus")));
        connect(pButton, &QToolButton::clicked, this, &CTreeInfoDialog::ChoiceButton);
        return pButton;
    };
    for (int i = 0; i < 8; ++i)
    {
        m_apStandard[i] = new QLineEdit(this);
        m_apStandard[i]->setObjectName(QLatin1String(kapEditNames[i]));
        CMenuToolButton* pChoice = nullptr;
        // Fields 2 to 6 get a choice button beside them. The names, scientific names and author
        // are typed freely and take the plain row below.
        switch (i)
        {
        case 2: pChoice = m_pSpeciesChoice = makeChoice("m_pSpeciesChoice"); break;
        case 3: pChoice = m_pModelChoice = makeChoice("m_pModelChoice"); break;
        case 4: pChoice = m_pBiomeChoice = makeChoice("m_pBiomeChoice"); break;
        case 5: pChoice = m_pHeightChoice = makeChoice("m_pHeightChoice"); break;
        case 6: pChoice = m_pTagChoice = makeChoice("m_pTagChoice"); break;
        default: break;
        }
        if (pChoice == nullptr)
        {
            pCommonForm->addRow(tr(kapLabels[i]), m_apStandard[i]);
            continue;
        }
        auto* pRow = new QHBoxLayout;
        pRow->setSpacing(2);
        pRow->addWidget(m_apStandard[i]);
        pRow->addWidget(pChoice);
        pCommonForm->addRow(tr(kapLabels[i]), pRow);
    }
    m_pDescription = new QPlainTextEdit(this);
    m_pDescription->setObjectName(QStringLiteral("m_pDescription"));
    pCommonForm->addRow(tr(kapLabels[8]), m_pDescription);
    pLayout->addWidget(pCommon);

    auto* pCustom = new QGroupBox(tr("Custom info"), this);
    auto* pCustomForm = new QFormLayout(pCustom);
    pCustomForm->setHorizontalSpacing(4);
    pCustomForm->setVerticalSpacing(4);
    pCustomForm->setContentsMargins(4, 4, 4, 4);
    for (int i = 0; i < 5; ++i)
    {
        m_apCustomKey[i] = new QLineEdit(this);
        // Object names count from 1: i = 0 gives "m_pCustom1" and "m_pCustom1Value".
        m_apCustomKey[i]->setObjectName(QStringLiteral("m_pCustom%1").arg(i + 1));
        m_apCustomValue[i] = new QLineEdit(this);
        m_apCustomValue[i]->setObjectName(QStringLiteral("m_pCustom%1Value").arg(i + 1));
        pCustomForm->addRow(m_apCustomKey[i], m_apCustomValue[i]);
    }
    pLayout->addWidget(pCustom);

    auto* pBottom = new QHBoxLayout;
    pBottom->setSpacing(4);
    m_pCopyPaste = new CMenuToolButton(this);
    m_pCopyPaste->setObjectName(QStringLiteral("m_pCopyPaste"));
    m_pCopyPaste->setIcon(CSVGIconEngine::Icon(QStringLiteral("clipboard")));
    connect(m_pCopyPaste, &QToolButton::clicked, this, &CTreeInfoDialog::CopyPaste);
    pBottom->addWidget(m_pCopyPaste);
    pBottom->addStretch(1);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pBottom->addWidget(pButtons);
    pLayout->addLayout(pBottom);

    // Must come last, since SetInfo writes to all the fields created above.
    SetInfo(mapInfo);
}

CTreeInfoDialog::TInfo CTreeInfoDialog::GetInfo() const
{
    // Starting from the surplus and not from the map given to SetInfo lets a field the user
    // emptied disappear from the result. A custom row with the same key as a surplus entry
    // replaces that entry.
    TInfo mapInfo = m_mapUnshown;
    CollectInfo(mapInfo);
    return mapInfo;
}

void CTreeInfoDialog::SetInfo(const TInfo& mapInfo)
{
    for (QLineEdit* pEdit : m_apStandard)
        pEdit->clear();
    for (int i = 0; i < 5; ++i)
    {
        m_apCustomKey[i]->clear();
        m_apCustomValue[i]->clear();
    }
    m_pDescription->clear();
    // Without this, surplus entries of the previous map would turn up in the next GetInfo.
    m_mapUnshown.clear();
    for (int i = 0; i < 8; ++i)
    {
        const auto it = mapInfo.find(QLatin1String(kapKeys[i]));
        if (it != mapInfo.end())
            m_apStandard[i]->setText(it->second);
    }
    const auto itDescription = mapInfo.find(QLatin1String(kapKeys[8]));
    if (itDescription != mapInfo.end())
        m_pDescription->setPlainText(itDescription->second);
    int nRow = 0;
    // std::map iterates in key order, which decides who gets a row. With free keys A to G, A to E
    // fill the five rows, while F and G go to m_mapUnshown.
    for (const auto& [strKey, strValue] : mapInfo)
    {
        if (IsStandardKey(strKey))
            continue;
        if (nRow < 5)
        {
            m_apCustomKey[nRow]->setText(strKey);
            m_apCustomValue[nRow]->setText(strValue);
            ++nRow;
        }
        else
            m_mapUnshown[strKey] = strValue;
    }
}

// Empty fields are skipped, not written as empty values, so a key already in the caller's map
// survives when its field is empty. Callers that want only the form's content must pass an empty
// map.
void CTreeInfoDialog::CollectInfo(TInfo& mapInfo) const
{
    for (int i = 0; i < 8; ++i)
        if (!m_apStandard[i]->text().isEmpty())
            mapInfo[QLatin1String(kapKeys[i])] = m_apStandard[i]->text();
    if (!m_pDescription->toPlainText().isEmpty())
        mapInfo[QLatin1String(kapKeys[8])] = m_pDescription->toPlainText();
    // The value decides whether a row counts: a key without a value is ignored. When two rows have
    // the same key, the lower one wins.
    for (int i = 0; i < 5; ++i)
        if (!m_apCustomValue[i]->text().isEmpty())
            mapInfo[m_apCustomKey[i]->text()] = m_apCustomValue[i]->text();
}

QStringList CTreeInfoDialog::ReadChoices(const QString& strListKey)
{
    const QString strPath = ChoiceFilePath();
    if (strPath.isEmpty() || !QFileInfo(strPath).isFile())
        return {};
    QSettings choices(strPath, QSettings::IniFormat);
    if (choices.status() != QSettings::NoError)
        return {};
    // An unknown key gives an invalid variant and so an empty list; a single value becomes a list
    // of one.
    return choices.value(strListKey).toStringList();
}

// "Oak" plus "Pine" gives "Oak, Pine", while an empty field becomes just "Pine" without a leading
// separator.
void CTreeInfoDialog::AppendChoice(QLineEdit* pEdit, const QString& strChoice)
{
    QString strText = pEdit->text();
    if (!strText.isEmpty())
        strText += QStringLiteral(", ");
    pEdit->setText(strText + strChoice);
}

void CTreeInfoDialog::ChoiceButton()
{
    // sender() is set only while a signal is being delivered. Called directly, this slot gets
    // null, matches no button and does nothing.
    QObject* pSender = sender();
    if (pSender == m_pSpeciesChoice)
        ShowChoiceMenu(QStringLiteral("SpeciesChoices"), m_pSpeciesChoice, m_apStandard[2]);
    else if (pSender == m_pModelChoice)
        ShowChoiceMenu(QStringLiteral("ModelChoices"), m_pModelChoice, m_apStandard[3]);
    else if (pSender == m_pTagChoice)
        ShowChoiceMenu(QStringLiteral("TagChoices"), m_pTagChoice, m_apStandard[6]);
    else if (pSender == m_pBiomeChoice)
        ShowChoiceMenu(QStringLiteral("BiomeChoices"), m_pBiomeChoice, m_apStandard[4]);
    else if (pSender == m_pHeightChoice)
        ShowChoiceMenu(QStringLiteral("HeightChoices"), m_pHeightChoice, m_apStandard[5]);
}

void CTreeInfoDialog::ShowChoiceMenu(const QString& strListKey, CMenuToolButton* pButton, QLineEdit* pEdit)
{
    // Read anew at each click, so changes to the choice file show without reopening the dialog.
    const QStringList astrChoices = ReadChoices(strListKey);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ChoiceMenu"));
    for (const QString& strChoice : astrChoices)
    {
        QString strText = strChoice;
        // A single '&' in a menu text marks a shortcut letter, so it is doubled for display. The
        // untouched choice travels as the action's data: "Oak & Ash" is shown from "Oak && Ash",
        // yet the field receives "Oak & Ash".
        menu.addAction(strText.replace(QLatin1Char('&'), QStringLiteral("&&")))->setData(strChoice);
    }
    // The pop-up would close when its menu takes the activation.
    SetCloseOnDeactivate(false);
    QAction* pChosen = menu.exec(pButton->mapToGlobal(pButton->rect().bottomLeft()));
    SetCloseOnDeactivate(true);
    // exec returns null when the menu is dismissed, and the field then stays as it was.
    if (pChosen != nullptr)
        AppendChoice(pEdit, pChosen->data().toString());
}

void CTreeInfoDialog::Copy()
{
    TInfo& mapClipboard = Clipboard();
    // Needed because CollectInfo only adds and overwrites; keys from an earlier copy would
    // otherwise remain.
    mapClipboard.clear();
    CollectInfo(mapClipboard);
    QString strText;
    // The text lists the standard keys in form order, one "Height:20 m" style entry after another,
    // and then the free entries in key order.
    for (const char* pszKey : kapKeys)
    {
        const auto it = mapClipboard.find(QLatin1String(pszKey));
        if (it != mapClipboard.end())
            strText += it->first + QLatin1Char(':') + it->second + QLatin1Char('\n');
    }
    for (const auto& [strKey, strValue] : mapClipboard)
        if (!IsStandardKey(strKey))
            strText += strKey + QLatin1Char(':') + strValue + QLatin1Char('\n');
    // Copying an empty form leaves the system clipboard alone, although the shared map is now
    // empty.
    if (!strText.isEmpty())
        QApplication::clipboard()->setText(strText);
}

// Takes the entries from the shared map, not from the system clipboard, so text copied in another
// program has no effect here. Whatever the form held before is replaced, not merged.
void CTreeInfoDialog::Paste()
{
    SetInfo(TInfo());
    SetInfo(Clipboard());
}

// This drops the surplus entries in m_mapUnshown too, so a following GetInfo returns only what is
// typed afterwards.
void CTreeInfoDialog::Clear()
{
    SetInfo(TInfo());
}

void CTreeInfoDialog::CopyPaste()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("CopyPasteMenu"));
    QAction* pCopy = menu.addAction(tr("Copy"));
    QAction* pPaste = menu.addAction(tr("Paste"));
    // Stays disabled until a Copy has collected at least one entry, in this dialog or another.
    pPaste->setEnabled(!Clipboard().empty());
    menu.addSeparator();
    QAction* pClear = menu.addAction(tr("Clear"));
    // As in ShowChoiceMenu, the dialog must not close while its menu is active, and the setting is
    // restored before the choice is carried out.
    SetCloseOnDeactivate(false);
    QAction* pChosen = menu.exec(m_pCopyPaste->mapToGlobal(m_pCopyPaste->rect().bottomLeft()));
    SetCloseOnDeactivate(true);
    // A dismissed menu gives null, which equals none of the three actions, so nothing changes.
    if (pChosen == pCopy)
        Copy();
    else if (pChosen == pPaste)
        Paste();
    else if (pChosen == pClear)
        Clear();
}
