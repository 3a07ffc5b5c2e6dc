#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Places its items left to right and wraps them onto new rows at the available width, so a row of
// buttons keeps every button visible in a narrow window.
class CFlowLayout : public QLayout
{
public:
    // -1 for a spacing takes the style's default; -1 for the margin keeps the layout's default.
    explicit CFlowLayout(QWidget* pParent, int nMargin = -1, int nHorizontalSpacing = -1, int nVerticalSpacing = -1);
    explicit CFlowLayout(int nMargin = -1, int nHorizontalSpacing = -1, int nVerticalSpacing = -1);
    ~CFlowLayout() override;

    int GetHorizontalSpacing() const;
    int GetVerticalSpacing() const;

    void addItem(QLayoutItem* pItem) override;
    int count() const override;
    QLayoutItem* itemAt(int nIndex) const override;
    QLayoutItem* takeAt(int nIndex) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int nWidth) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in rect (only measures when bApply is false) and answers the height used.
    int ArrangeItems(const QRect& rect, bool bApply) const;
    int StyleSpacing(QStyle::PixelMetric eMetric) const;

    QList<QLayoutItem*> m_apItems;
    int m_nHorizontalSpacing = -1;
    int m_nVerticalSpacing = -1;
};
