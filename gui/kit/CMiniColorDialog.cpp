/*
 * Edits one RGB colour through six sliders, either by its RGB or by its HSV channels, and shows it
 * on a swatch. A moved slider calls its setter, which builds a changed colour and hands it to
 * Apply; that stores it, refreshes the widgets and signals the receiver. The refresh blocks the
 * sliders' own signals, or each update would start the cycle again. Open loads the colour and
 * places the window before it connects the receiver.
 */
#include "gui/kit/CMiniColorDialog.h"

#include "gui/kit/KeepWidgetOnScreen.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace
{

// The order must match the slider indexes used by the connects below and by ShowColor.
const char* const kapszChannels[] = {"R", "G", "B", "H", "S", "V"};

} // namespace

CMiniColorDialog::CMiniColorDialog(QWidget* pParent) : CClickAwayDialog(pParent), m_colour(Qt::white)
{
    auto* pLayout = new QVBoxLayout(this);
    m_pSwatch = new QLabel(this);
    m_pSwatch->setMinimumHeight(24);
    m_pSwatch->setAutoFillBackground(true);
    pLayout->addWidget(m_pSwatch);
    auto* pForm = new QFormLayout();
    for (int i = 0; i < 6; ++i)
    {
        m_apSliders[i] = new QSlider(Qt::Horizontal, this);
        // Hue runs from 0 to 359 degrees, the other channels from 0 to 255.
        m_apSliders[i]->setRange(0, i == 3 ? 359 : 255);
        pForm->addRow(QString::fromLatin1(kapszChannels[i]), m_apSliders[i]);
    }
    pLayout->addLayout(pForm);
    connect(m_apSliders[0], &QSlider::valueChanged, this, qOverload<int>(&CMiniColorDialog::SetRed));
    connect(m_apSliders[1], &QSlider::valueChanged, this, qOverload<int>(&CMiniColorDialog::SetGreen));
    connect(m_apSliders[2], &QSlider::valueChanged, this, qOverload<int>(&CMiniColorDialog::SetBlue));
    connect(m_apSliders[3], &QSlider::valueChanged, this, qOverload<int>(&CMiniColorDialog::SetHue));
    connect(m_apSliders[4], &QSlider::valueChanged, this, qOverload<int>(&CMiniColorDialog::SetSaturation));
    connect(m_apSliders[5], &QSlider::valueChanged, this, qOverload<int>(&CMiniColorDialog::SetValue));
    resize(220, 190);
    ShowColor();
}

void CMiniColorDialog::Open(const QString& strTitle, const QColor& colour, QObject* pReceiver, const char* pszSlot,
                            const QPoint& position)
{
    // Kept in RGB form because QColor's equality also compares the colour model, and Apply relies
    // on that comparison.
    m_colour = colour.toRgb();
    ShowColor();
    setWindowTitle(strTitle);
    move(position);
    KeepWidgetOnScreen(this);
    showNormal();
    raise();
    activateWindow();
    setFocus();
    if (pReceiver != nullptr && pszSlot != nullptr)
        connect(this, SIGNAL(colorChanged(QColor)), pReceiver, pszSlot);
    QCoreApplication::processEvents();
}

// Changes what is shown without emitting colorChanged, unlike the channel setters.
void CMiniColorDialog::SetColor(const QColor& colour)
{
    m_colour = colour.toRgb();
    ShowColor();
}

void CMiniColorDialog::Apply(const QColor& colour)
{
    // Moving the hue of a grey gives the same RGB colour and ends here, with nothing emitted.
    if (colour == m_colour)
        return;
    m_colour = colour;
    ShowColor();
    emit colorChanged(m_colour);
}

void CMiniColorDialog::SetRed(int nValue)
{
    QColor colour = m_colour;
    colour.setRed(nValue);
    Apply(colour);
}

void CMiniColorDialog::SetGreen(int nValue)
{
    QColor colour = m_colour;
    colour.setGreen(nValue);
    Apply(colour);
}

void CMiniColorDialog::SetBlue(int nValue)
{
    QColor colour = m_colour;
    colour.setBlue(nValue);
    Apply(colour);
}

void CMiniColorDialog::SetHue(int nValue)
{
    Apply(QColor::fromHsv(nValue, m_colour.hsvSaturation(), m_colour.value(), m_colour.alpha()).toRgb());
}

void CMiniColorDialog::SetSaturation(int nValue)
{
    // A grey has hue -1, with which QColor would keep it grey at any saturation. Hue 0 lets a
    // rising saturation turn it towards red.
    Apply(QColor::fromHsv(std::max(0, m_colour.hsvHue()), nValue, m_colour.value(), m_colour.alpha()).toRgb());
}

void CMiniColorDialog::SetValue(int nValue)
{
    Apply(QColor::fromHsv(std::max(0, m_colour.hsvHue()), m_colour.hsvSaturation(), nValue, m_colour.alpha()).toRgb());
}

void CMiniColorDialog::ShowColor()
{
    QPalette palette = m_pSwatch->palette();
    palette.setColor(QPalette::Window, m_colour);
    m_pSwatch->setPalette(palette);
    const int anValues[] = {m_colour.red(), m_colour.green(), m_colour.blue(), std::max(0, m_colour.hsvHue()),
                            m_colour.hsvSaturation(), m_colour.value()};
    for (int i = 0; i < 6; ++i)
    {
        const QSignalBlocker blocker(m_apSliders[i]);
        m_apSliders[i]->setValue(anValues[i]);
    }
}

void CMiniColorDialog::hideEvent(QHideEvent* pEvent)
{
    CClickAwayDialog::hideEvent(pEvent);
    // Emitted before the disconnects below, or the receiver would miss it.
    emit doneEditing();
    disconnect(this, SIGNAL(colorChanged(QColor)), nullptr, nullptr);
    disconnect(this, SIGNAL(doneEditing()), nullptr, nullptr);
}
