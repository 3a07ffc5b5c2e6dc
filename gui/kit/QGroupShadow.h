#pragma once

#include <QWidget>

// The soft shadow under the headers pinned at the top of a property sheet (kind 0) or above those
// pinned at the bottom (kind 1).
class QGroupShadow : public QWidget
{
public:
    QGroupShadow(QWidget* pParent, int nKind);

    void SetAlpha(int nAlpha) { m_nAlpha = nAlpha; }
    int GetAlpha() const { return m_nAlpha; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    int m_nAlpha = 0;
    int m_nKind = 0;
};
