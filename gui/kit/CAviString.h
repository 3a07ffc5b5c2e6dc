#pragma once

#include "gui/kit/CAviProperty.h"

class QPushButton;

// A text, file or folder row: a line edit committed when editing finishes, a "..." browse button
// for files and folders, or a label when read-only. A read-only row of another kind shows its value.
class CAviString : public CAviProperty
{
    Q_OBJECT

public:
    void Release() override;
    void BuildWidgets(int nDepth, bool bRefresh) override;
    QWidget* GetFocusWidget() override { return m_pPrimaryWidget; }

    void SetReadOnly(bool bReadOnly) { m_bReadOnly = bReadOnly; }
    bool IsReadOnly() const { return m_bReadOnly; }
    QPushButton* GetBrowseButton() const { return m_pBrowse; }

    // What a read-only row shows for the property.
    static QString ValueText(ZelProperty* pProperty);

public slots:
    void TextChanged();
    void Browse();

private:
    void ApplyText(const QString& strText);

    QPushButton* m_pBrowse = nullptr;
    bool m_bReadOnly = false;
};
