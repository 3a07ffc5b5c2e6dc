#pragma once

#include <QPushButton>

class QLabel;

// A push button showing a title over a word-wrapped description, its icon beside the title.
class CDescriptionButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CDescriptionButton(QWidget* pParent = nullptr);

    // The button's own text, if any, moves into the title.
    void SetDescription(const QString& strDescription);
    QLabel* GetTitleLabel() const { return m_pTitle; }
    QLabel* GetDescriptionLabel() const { return m_pDescription; }

    QSize sizeHint() const override;
    // Where the icon is drawn: beside the title, clear of both texts.
    QRect IconRect() const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    void PlaceTexts();

    QLabel* m_pTitle = nullptr;
    QLabel* m_pDescription = nullptr;
};
