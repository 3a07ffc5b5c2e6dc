#pragma once

#include <QWidget>

class CCodeEdit;

// The line-number gutter of a code editor; the editor sizes and paints it.
class CLineNumberArea : public QWidget
{
    Q_OBJECT

public:
    explicit CLineNumberArea(CCodeEdit* pEditor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    CCodeEdit* m_pEditor; // the parent
};
