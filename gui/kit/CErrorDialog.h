#pragma once

#include "model/SGenerationMessageQueue.h"

#include <QDialog>

class CTreeModel;
class QComboBox;
class QLabel;
class QListWidget;
class QTextBrowser;

// The messages dialog of a tree: the generation messages of the selected objects with their
// explanations, and the "Show me:" filter that also decides which message a tree's view shows.
class CErrorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CErrorDialog(QWidget* pParent = nullptr);

    // The model whose selection the dialog lists; null empties it.
    void SetModel(CTreeModel* pModel) { m_pModel = pModel; }
    // Refills the list from the model's current selection.
    void FillMessageList();
    // The catalogue number of the first message the filter lets through, with that message's
    // object count and the number of messages listed; -2 when there is none to show.
    int GetBannerMessage(int& nFirstCount, int& nMessageCount) const;

    // "Errors, warnings, and notes", "Errors and warnings", "Errors only" or "Nothing", kept under
    // "preferences/WindowMessageStyle".
    int GetFilter() const { return m_nFilter; }
    void SetFilter(int nFilter);
    // The rows as they read, for the heading and each listed message.
    QString Heading() const;
    QStringList RowTexts() const;
    QString Explanation() const;

private:
    void ShowRows();
    void ShowExplanation(int nRow);

    CTreeModel* m_pModel = nullptr;
    SGenerationMessageList m_list;
    QString m_strSelectionName;
    int m_nFilter = 0;
    QLabel* m_pHeading = nullptr;
    QListWidget* m_pRows = nullptr;
    QTextBrowser* m_pExplanation = nullptr;
    QComboBox* m_pFilter = nullptr;
};
