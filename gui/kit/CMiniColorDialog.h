#pragma once

#include "gui/kit/CClickAwayDialog.h"

#include <QColor>

class QLabel;
class QSlider;
class QWidget;

// A small colour picker pop-up. Each opening serves one receiver: its colorChanged is connected to
// the receiver's slot by Open and every connection of its signals is cut when it hides.
class CMiniColorDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    explicit CMiniColorDialog(QWidget* pParent = nullptr);

    // pszSlot is a slot signature as SLOT() makes it.
    void Open(const QString& strTitle, const QColor& colour, QObject* pReceiver, const char* pszSlot,
              const QPoint& position);
    const QColor& GetColor() const { return m_colour; }

signals:
    void colorChanged(QColor colour);
    void doneEditing();

public slots:
    void SetColor(const QColor& colour);
    void SetRed(int nValue);
    void SetGreen(int nValue);
    void SetBlue(int nValue);
    void SetHue(int nValue);
    void SetSaturation(int nValue);
    void SetValue(int nValue);

protected:
    void hideEvent(QHideEvent* pEvent) override;

private:
    // Shows the colour on the swatch and the sliders without echoing it back.
    void ShowColor();
    void Apply(const QColor& colour);

    QColor m_colour;
    QLabel* m_pSwatch = nullptr;
    QSlider* m_apSliders[6] = {};
};
