#pragma once

#include "gui/kit/CClickAwayDialog.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>

class CMenuToolButton;
class QLineEdit;
class QPlainTextEdit;

// Edits what a model says about itself (names, categories, author, free entries), which the model
// library shows and searches without loading the model. Edits reach the model only when accepted.
class CTreeInfoDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    using TInfo = std::map<QString, QString>;

    CTreeInfoDialog(QWidget* pParent, const TInfo& mapInfo);

    TInfo GetInfo() const;
    // Clears every field, then shows the map.
    void SetInfo(const TInfo& mapInfo);
    // Writes the filled fields into the map without clearing it first.
    void CollectInfo(TInfo& mapInfo) const;

    // The choice list of the installed choice file; empty when the file is missing or unreadable.
    static QStringList ReadChoices(const QString& strListKey);
    // Appends a choice to a list field, ", " separated.
    static void AppendChoice(QLineEdit* pEdit, const QString& strChoice);

    // The copy/paste menu's entries.
    void Copy();
    void Paste();
    void Clear();
    // Shared by every dialog of the process; Copy replaces it.
    static TInfo& Clipboard();

    // The standard keys in the order of the form.
    static const std::array<const char*, 9>& StandardKeys();

public slots:
    void ChoiceButton();
    void CopyPaste();

private:
    void ShowChoiceMenu(const QString& strListKey, CMenuToolButton* pButton, QLineEdit* pEdit);

    // Names, scientific names, species, models, biome, height, tags, author; then the description.
    std::array<QLineEdit*, 8> m_apStandard{};
    QPlainTextEdit* m_pDescription = nullptr;
    std::array<QLineEdit*, 5> m_apCustomKey{};
    std::array<QLineEdit*, 5> m_apCustomValue{};
    CMenuToolButton* m_pSpeciesChoice = nullptr;
    CMenuToolButton* m_pModelChoice = nullptr;
    CMenuToolButton* m_pBiomeChoice = nullptr;
    CMenuToolButton* m_pHeightChoice = nullptr;
    CMenuToolButton* m_pTagChoice = nullptr;
    CMenuToolButton* m_pCopyPaste = nullptr;
    // Free entries beyond the five custom rows: kept as they were, so OK loses nothing.
    TInfo m_mapUnshown;
};
