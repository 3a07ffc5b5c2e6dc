/*
 * Builds a two-pane dialog: a splitter with the preview on one side and a scrolling column of
 * control groups on the other, above a bottom row of buttons. setupUi works from the outside in,
 * and the small helpers do the repeated work: a group joins the column, then gets a form, then its
 * rows in call order. Labels that are not members can be found by object name. The form sets a few
 * starting values and connects no signals, so the buttons, Ok and Cancel included, do nothing
 * until they are connected.
 */
#pragma once

#include "gui/kit/CColorButton.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CThumbWheelNumber.h"
#include "gui/render/FormFields.h"
#include "gui/render/CPhotoPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

// The form of the photo dialog: the preview on the left, size, focus, bloom and effects on the right.
class Ui_CRenderPhotoDialog
{
public:
    QSplitter* m_pSplitter = nullptr;
    CPhotoPreview* m_pPreview = nullptr;
    QLabel* m_pCameraMessage = nullptr;
    QLabel* m_pKeepLabel = nullptr;
    QCheckBox* m_pAspectRatio = nullptr;
    QToolButton* m_pDouble = nullptr;
    QToolButton* m_pHalf = nullptr;
    QToolButton* m_pCurrent = nullptr;
    CDoubleSpinBox* m_pWidth = nullptr;
    CDoubleSpinBox* m_pHeight = nullptr;
    CDoubleSpinBox* m_pFocusDistance = nullptr;
    QComboBox* m_pApertureShape = nullptr;
    CThumbWheelNumber* m_pFocusRange = nullptr;
    CThumbWheelNumber* m_pFocusMaxBlur = nullptr;
    CThumbWheelNumber* m_pShadowSharpness = nullptr;
    CThumbWheelNumber* m_pBloomAmount = nullptr;
    CThumbWheelNumber* m_pBloomCutoff = nullptr;
    CThumbWheelNumber* m_pBloomBlur = nullptr;
    CThumbWheelNumber* m_pExposure = nullptr;
    CThumbWheelNumber* m_pBrightness = nullptr;
    CThumbWheelNumber* m_pContrast = nullptr;
    CThumbWheelNumber* m_pSaturation = nullptr;
    CThumbWheelNumber* m_pVignette = nullptr;
    CThumbWheelNumber* m_pSepia = nullptr;
    CColorButton* m_pSepiaColor = nullptr;
    QPushButton* m_pToClipboard = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* pDialog)
    {
        pDialog->setObjectName(QStringLiteral("CRenderPhotoDialog"));
        pDialog->setWindowTitle(QStringLiteral("Render Photo"));
        pDialog->resize(939, 823);
        auto* pOuter = new QVBoxLayout(pDialog);
        pOuter->setSpacing(5);
        pOuter->setContentsMargins(5, 5, 5, 5);
        m_pSplitter = new QSplitter(Qt::Horizontal, pDialog);
        // Stops a drag of the handle from shrinking a pane to nothing; a pane keeps at least its
        // minimum size.
        m_pSplitter->setChildrenCollapsible(false);
        pOuter->addWidget(m_pSplitter, 1);

        // Giving the splitter as parent is what adds the pane, and panes line up in the order they
        // are created. Building pScroll before this box would swap left and right.
        auto* pPreviewBox = new QGroupBox(QStringLiteral("Preview"), m_pSplitter);
        pPreviewBox->setObjectName(QStringLiteral("groupBox_3"));
        auto* pPreviewLayout = new QVBoxLayout(pPreviewBox);
        pPreviewLayout->setSpacing(0);
        pPreviewLayout->setContentsMargins(1, 1, 1, 0);
        m_pPreview = new CPhotoPreview(pPreviewBox);
        m_pPreview->setObjectName(QStringLiteral("m_pPreview"));
        pPreviewLayout->addWidget(m_pPreview, 1);
        auto* pHintRow = new QHBoxLayout();
        pHintRow->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto* pHint = new QLabel(QStringLiteral("Click to set focus"), pPreviewBox);
        pHint->setObjectName(QStringLiteral("label_19"));
        pHintRow->addWidget(pHint);
        pHintRow->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pPreviewLayout->addLayout(pHintRow);

        auto* pScroll = new QScrollArea(m_pSplitter);
        pScroll->setObjectName(QStringLiteral("scrollArea"));
        pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        pScroll->setWidgetResizable(true);
        // Has no parent until setWidget gives it to the scroll area, so the groups below live in a
        // separate widget tree until then.
        auto* pControls = new QWidget();
        auto* pControlsLayout = new QVBoxLayout(pControls);
        pControlsLayout->setSpacing(4);
        pControlsLayout->setContentsMargins(0, 0, 0, 50);

        auto* pSize = Group(pControls, pControlsLayout, "Size", "groupBox_4");
        QFormLayout* pSizeForm = Form(pSize);
        m_pCameraMessage = new QLabel(QStringLiteral("From Camera..."), pSize);
        m_pCameraMessage->setObjectName(QStringLiteral("m_pCameraMessage"));
        // A null label leaves the label column empty, so the message lines up with the fields.
        pSizeForm->addRow(nullptr, m_pCameraMessage);
        m_pKeepLabel = new QLabel(QStringLiteral("Keep aspect ratio"), pSize);
        m_pKeepLabel->setObjectName(QStringLiteral("m_pKeepLabel"));
        auto* pKeepRow = new QHBoxLayout();
        m_pAspectRatio = new QCheckBox(pSize);
        m_pAspectRatio->setObjectName(QStringLiteral("m_pAspectRatio"));
        m_pAspectRatio->setChecked(true);
        pKeepRow->addWidget(m_pAspectRatio);
        pKeepRow->addItem(new QSpacerItem(20, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
        m_pDouble = Tool(pSize, pKeepRow, "x2", "m_pDouble", 24);
        m_pHalf = Tool(pSize, pKeepRow, "\u00f72", "m_pHalf", 24);
        m_pCurrent = Tool(pSize, pKeepRow, "Current", "m_pCurrent", 0);
        pKeepRow->addStretch(1);
        pSizeForm->addRow(m_pKeepLabel, pKeepRow);
        m_pWidth = Spin(pSize, pSizeForm, "Width", "m_pWidth", "label_11");
        m_pHeight = Spin(pSize, pSizeForm, "Height", "m_pHeight", "label_12");

        auto* pFocus = Group(pControls, pControlsLayout, "Focus", "groupBox");
        QFormLayout* pFocusForm = Form(pFocus);
        // Made with NumberBox directly because Spin is tied to whole numbers from 8 to 4096, while
        // this field needs three decimals, a step of 0.001 and a range that starts at 0.
        m_pFocusDistance = FormFields::NumberBox(pFocus, "m_pFocusDistance", 3, 0.0, 9999999.0, 0.001, 100.0);
        pFocusForm->addRow(Label(pFocus, "Distance", "label_5"), m_pFocusDistance);
        m_pApertureShape = new QComboBox(pFocus);
        m_pApertureShape->setObjectName(QStringLiteral("m_pApertureShape"));
        // The combo index follows this order, so code that works by index depends on it. From
        // index 1 on, the number of sides is 9 minus the index: Hexagon at 3 has 6, Triangle at 6
        // has 3. Circle at 0 is outside that rule.
        m_pApertureShape->addItems({QStringLiteral("Circle"), QStringLiteral("Octogon"), QStringLiteral("Heptagon"),
                                    QStringLiteral("Hexagon"), QStringLiteral("Pentagon"), QStringLiteral("Square"),
                                    QStringLiteral("Triangle")});
        pFocusForm->addRow(Label(pFocus, "Aperture", "label_9"), m_pApertureShape);
        m_pFocusRange = Wheel(pFocus, pFocusForm, "Range", "m_pFocusRange", "label_6");
        m_pFocusMaxBlur = Wheel(pFocus, pFocusForm, "Blur", "m_pFocusMaxBlur", "label_7");
        m_pShadowSharpness = Wheel(pFocus, pFocusForm, "Shadow sharpness", "m_pShadowSharpness", "label_16");

        auto* pBloom = Group(pControls, pControlsLayout, "Bloom", "groupBox_5");
        QFormLayout* pBloomForm = Form(pBloom);
        m_pBloomAmount = Wheel(pBloom, pBloomForm, "Amount", "m_pBloomAmount", "label_18");
        m_pBloomCutoff = Wheel(pBloom, pBloomForm, "Cutoff", "m_pBloomCutoff", "label_15");
        m_pBloomBlur = Wheel(pBloom, pBloomForm, "Blur", "m_pBloomBlur", "label_17");

        auto* pEffects = Group(pControls, pControlsLayout, "Image Effects", "groupBox_2");
        QFormLayout* pEffectsForm = Form(pEffects);
        m_pExposure = Wheel(pEffects, pEffectsForm, "Exposure", "m_pExposure", "label_4");
        m_pBrightness = Wheel(pEffects, pEffectsForm, "Brightness", "m_pBrightness", "label_14");
        m_pContrast = Wheel(pEffects, pEffectsForm, "Contrast", "m_pContrast", "label_3");
        m_pSaturation = Wheel(pEffects, pEffectsForm, "Saturation", "m_pSaturation", "label_2");
        m_pVignette = Wheel(pEffects, pEffectsForm, "Vignette", "m_pVignette", "label");
        m_pSepia = Wheel(pEffects, pEffectsForm, "Sepia", "m_pSepia", "label_8");
        // Starts as a brown tone, roughly 191, 159, 76 on a scale of 255.
        m_pSepiaColor = new CColorButton(pEffects, QColor::fromRgbF(0.75f, 0.625f, 0.3f));
        m_pSepiaColor->setObjectName(QStringLiteral("m_pSepiaColor"));
        // A push button inside a QDialog is auto-default unless told otherwise, and would then
        // answer Enter while focused; turning it off leaves Enter to the dialog's default button.
        m_pSepiaColor->setAutoDefault(false);
        pEffectsForm->addRow(Label(pEffects, "Sepia color", "label_13"), m_pSepiaColor);
        pControlsLayout->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
        // Comes after the rows so that the size hint read next covers the finished column. With a
        // hint of 300, a scroll bar of 17 and a frame of 1, the minimum is 300 + 17 + 2 = 319. The
        // width is worked out once, so a row added or widened later does not change it.
        pScroll->setWidget(pControls);
        // No horizontal scroll bar: the column is as wide as its widest row.
        pScroll->setMinimumWidth(pControls->sizeHint().width() + pScroll->verticalScrollBar()->sizeHint().width() +
                                 2 * pScroll->frameWidth());

        auto* pBottom = new QHBoxLayout();
        m_pToClipboard = new QPushButton(QStringLiteral("To Clipboard"), pDialog);
        m_pToClipboard->setObjectName(QStringLiteral("m_pToClipboard"));
        m_pToClipboard->setAutoDefault(false);
        pBottom->addWidget(m_pToClipboard);
        pBottom->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        pBottom->addWidget(buttonBox);
        pOuter->addLayout(pBottom);

        // Listed in the order Tab visits them; neighbours are joined pair by pair, so 13 entries
        // give 12 calls. The controls must already be in the scroll area, since setTabOrder works
        // on widgets of one window.
        QWidget* apOrder[] = {m_pWidth,     m_pHeight,   m_pFocusDistance, m_pFocusRange, m_pFocusMaxBlur,
                              m_pExposure,  m_pBrightness, m_pContrast,    m_pSaturation, m_pVignette,
                              m_pSepia,     m_pSepiaColor, m_pToClipboard};
        for (std::size_t i = 1; i < std::size(apOrder); ++i)
            QWidget::setTabOrder(apOrder[i - 1], apOrder[i]);
    }

private:
    static QGroupBox* Group(QWidget* pParent, QVBoxLayout* pLayout, const char* pszTitle, const char* pszName)
    {
        auto* pGroup = new QGroupBox(QString::fromUtf8(pszTitle), pParent);
        pGroup->setObjectName(QString::fromLatin1(pszName));
        pLayout->addWidget(pGroup);
        return pGroup;
    }
    static QFormLayout* Form(QGroupBox* pGroup) { return FormFields::GroupForm(pGroup); }
    static QLabel* Label(QWidget* pParent, const char* pszText, const char* pszName)
    {
        auto* pLabel = new QLabel(QString::fromUtf8(pszText), pParent);
        pLabel->setObjectName(QString::fromLatin1(pszName));
        return pLabel;
    }
    // A width of 0 or less means that just the height is fixed, at 24, and the text decides the
    // width, as for the Current button.
    static QToolButton* Tool(QWidget* pParent, QHBoxLayout* pRow, const char* pszText, const char* pszName, int nWidth)
    {
        auto* pButton = new QToolButton(pParent);
        pButton->setObjectName(QString::fromLatin1(pszName));
        // The division sign in the ÷2 text is two bytes in UTF-8, C3 B7; decoding them as Latin-1
        // would show two characters instead of one.
        pButton->setText(QString::fromUtf8(pszText));
        if (nWidth > 0)
            pButton->setFixedSize(nWidth, 24);
        else
            pButton->setFixedHeight(24);
        pRow->addWidget(pButton);
        return pButton;
    }
    // Makes a whole-number box limited to 8 to 4096 and passes it no value, so the actual size has
    // to be supplied after setupUi.
    static CDoubleSpinBox* Spin(QWidget* pParent, QFormLayout* pForm, const char* pszLabel, const char* pszName,
                                const char* pszLabelName)
    {
        auto* pSpin = new CDoubleSpinBox(pParent);
        pSpin->setObjectName(QString::fromLatin1(pszName));
        pSpin->setDecimals(0);
        pSpin->setRange(8.0, 4096.0);
        pForm->addRow(Label(pParent, pszLabel, pszLabelName), pSpin);
        return pSpin;
    }
    // Sets no range, step or value, so a wheel keeps what its constructor gives it until other
    // code sets them.
    static CThumbWheelNumber* Wheel(QWidget* pParent, QFormLayout* pForm, const char* pszLabel, const char* pszName,
                                    const char* pszLabelName)
    {
        auto* pWheel = new CThumbWheelNumber(pParent);
        pWheel->setObjectName(QString::fromLatin1(pszName));
        // StrongFocus takes focus by Tab and by click but not by the mouse wheel, so scrolling the
        // column with the pointer over this control does not move focus to it, and the tab order
        // can still reach it.
        pWheel->setFocusPolicy(Qt::StrongFocus);
        pForm->addRow(Label(pParent, pszLabel, pszLabelName), pWheel);
        return pWheel;
    }
};
