/*
 * Lays out a dialog in three bands: the option and sequence groups side by side, a scrolling image
 * list that takes the spare height, and the button box. setupUi creates the widgets, sets their
 * starting values and stores the pointers, which are null before that; Qt's parent links own the
 * widgets. Check and Spin make a field and add its labelled form row in one call, so the order of
 * the calls is the order of the rows. No signal is connected and no field is computed from another
 * here.
 */
#pragma once

#include "gui/kit/CDoubleSpinBox.h"
#include "gui/render/FormFields.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

// The form of the Render Images dialog: options, the sequence group and the list of image rows.
class Ui_RenderModeImageDialog
{
public:
    QCheckBox* m_pAspectRatio = nullptr;
    CDoubleSpinBox* m_pWidth = nullptr;
    CDoubleSpinBox* m_pHeight = nullptr;
    QCheckBox* m_pMultisampling = nullptr;
    QCheckBox* m_pOverrideBackground = nullptr;
    QCheckBox* m_pShadows = nullptr;
    QCheckBox* m_pStreak = nullptr;
    QCheckBox* m_pGround = nullptr;
    QCheckBox* m_pClipGround = nullptr;
    QGroupBox* m_pSequence = nullptr;
    QCheckBox* m_pUseTimeline = nullptr;
    QCheckBox* m_pWind = nullptr;
    CDoubleSpinBox* m_pLength = nullptr;
    CDoubleSpinBox* m_pFps = nullptr;
    CDoubleSpinBox* m_pFrames = nullptr;
    QLabel* m_pTurntableLabel = nullptr;
    QCheckBox* m_pTurntable = nullptr;
    CDoubleSpinBox* m_pRotations = nullptr;
    QScrollArea* m_pImageScroll = nullptr;
    QWidget* m_pImageHolder = nullptr;
    // After setupUi this holds the expanding spacer at index 0 and the Add Image button at index
    // 1. A row inserted before the spacer stays packed at the top, while one appended lands below
    // the button.
    QVBoxLayout* m_pImageLayout = nullptr;
    QPushButton* m_pAddImage = nullptr;
    QDialogButtonBox* m_pButtons = nullptr;

    void setupUi(QDialog* pDialog)
    {
        pDialog->setObjectName(QStringLiteral("RenderModeImageDialog"));
        pDialog->setWindowTitle(QStringLiteral("Render Images"));
        pDialog->resize(500, 500);
        auto* pOuter = new QVBoxLayout(pDialog);
        pOuter->setSpacing(4);
        pOuter->setContentsMargins(4, 4, 4, 4);
        auto* pTop = new QHBoxLayout();
        pTop->setSpacing(4);
        pOuter->addLayout(pTop);

        auto* pOptions = new QGroupBox(QStringLiteral("Options"), pDialog);
        QFormLayout* pOptionsForm = Form(pOptions);
        m_pAspectRatio = Check(pOptions, pOptionsForm, "Keep aspect ratio", "m_pAspectRatio", true);
        m_pWidth = Spin(pOptions, pOptionsForm, "Width", "m_pWidth", 0, 8, 4096, 1, 512);
        m_pHeight = Spin(pOptions, pOptionsForm, "Height", "m_pHeight", 0, 8, 4096, 1, 512);
        m_pMultisampling = Check(pOptions, pOptionsForm, "Multisampling", "m_pMultisampling", true);
        m_pOverrideBackground = Check(pOptions, pOptionsForm, "Override bkgd", "m_pOverrideBackground", false);
        m_pShadows = Check(pOptions, pOptionsForm, "Shadows", "m_pShadows", true);
        m_pStreak = Check(pOptions, pOptionsForm, "Streak colors", "m_pStreak", false);
        m_pGround = Check(pOptions, pOptionsForm, "Ground", "m_pGround", true);
        m_pClipGround = Check(pOptions, pOptionsForm, "Clip below ground", "m_pClipGround", false);
        pTop->addWidget(pOptions, 1);

        m_pSequence = new QGroupBox(QStringLiteral("Sequence"), pDialog);
        m_pSequence->setObjectName(QStringLiteral("m_pSequence"));
        // Qt disables the children of an unchecked checkable group, so the sequence fields start
        // greyed out and come alive when the user ticks the title.
        m_pSequence->setCheckable(true);
        m_pSequence->setChecked(false);
        QFormLayout* pSequenceForm = Form(m_pSequence);
        m_pUseTimeline = Check(m_pSequence, pSequenceForm, "Use timeline", "m_pUseTimeline", false);
        m_pWind = Check(m_pSequence, pSequenceForm, "Include wind", "m_pWind", true);
        m_pLength = Spin(m_pSequence, pSequenceForm, "Length (s)", "m_pLength", 2, 1, 3600, 1, 10);
        m_pFps = Spin(m_pSequence, pSequenceForm, "Frame rate (fps)", "m_pFps", 2, 1, 1000, 1, 30);
        // The start value agrees with the two rows above, 10 s at 30 fps being 300 frames, and the
        // maximum is their largest product, 3600 s at 1000 fps being 3,600,000. Raising either
        // limit calls for raising this one too, or the count no longer fits.
        m_pFrames = Spin(m_pSequence, pSequenceForm, "Frames", "m_pFrames", 0, 0, 3600000, 1, 300);
        m_pFrames->setReadOnly(true);
        // Qt enables the group's children again when the group is checked, but leaves out a child
        // that was disabled explicitly, so this call keeps the field greyed in both states.
        m_pFrames->setEnabled(false);
        m_pTurntableLabel = new QLabel(QStringLiteral("Turntable"), m_pSequence);
        m_pTurntableLabel->setObjectName(QStringLiteral("m_pTurntableLabel"));
        // Check and Spin would give the tick box and the number a form row apiece; a nested layout
        // puts both behind one label, with the number taking the spare width.
        auto* pTurntableRow = new QHBoxLayout();
        pTurntableRow->setSpacing(4);
        m_pTurntable = new QCheckBox(m_pSequence);
        m_pTurntable->setObjectName(QStringLiteral("m_pTurntable"));
        m_pRotations = new CDoubleSpinBox(m_pSequence);
        m_pRotations->setObjectName(QStringLiteral("m_pRotations"));
        m_pRotations->setDecimals(2);
        m_pRotations->setRange(0.0, 100.0);
        m_pRotations->setSingleStep(0.01);
        m_pRotations->setValue(1.0);
        pTurntableRow->addWidget(m_pTurntable);
        pTurntableRow->addWidget(m_pRotations, 1);
        pSequenceForm->addRow(m_pTurntableLabel, pTurntableRow);
        pTop->addWidget(m_pSequence, 1);

        auto* pImages = new QGroupBox(QStringLiteral("Images"), pDialog);
        auto* pImagesLayout = new QVBoxLayout(pImages);
        pImagesLayout->setSpacing(4);
        pImagesLayout->setContentsMargins(4, 4, 4, 4);
        m_pImageScroll = new QScrollArea(pImages);
        m_pImageScroll->setObjectName(QStringLiteral("m_pImageScroll"));
        m_pImageScroll->setWidgetResizable(true);
        m_pImageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_pImageScroll->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        // Created without a parent because setWidget hands it to the scroll area, which then owns
        // it. Its layout has to be in place before that call for the scroll area to size and show
        // the contents.
        m_pImageHolder = new QWidget();
        m_pImageHolder->setObjectName(QStringLiteral("m_pImageHolder"));
        m_pImageLayout = new QVBoxLayout(m_pImageHolder);
        m_pImageLayout->setSpacing(4);
        m_pImageLayout->setContentsMargins(4, 4, 4, 4);
        m_pImageLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
        m_pAddImage = new QPushButton(QStringLiteral("Add Image"), m_pImageHolder);
        m_pAddImage->setObjectName(QStringLiteral("m_pAddImage"));
        m_pImageLayout->addWidget(m_pAddImage);
        m_pImageScroll->setWidget(m_pImageHolder);
        pImagesLayout->addWidget(m_pImageScroll);
        pOuter->addWidget(pImages, 1);

        // Reset has its own button role, so it emits neither accepted nor rejected; it is heard
        // through clicked or through the button itself.
        m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset,
                                          pDialog);
        m_pButtons->setObjectName(QStringLiteral("m_pButtons"));
        pOuter->addWidget(m_pButtons);

        // The calls run front to back, each placing its second widget after its first. They come
        // after setWidget because m_pAddImage shares a window with the other widgets only once its
        // holder is in the scroll area.
        QWidget::setTabOrder(m_pAspectRatio, m_pWidth);
        QWidget::setTabOrder(m_pWidth, m_pHeight);
        QWidget::setTabOrder(m_pHeight, m_pOverrideBackground);
        QWidget::setTabOrder(m_pOverrideBackground, m_pShadows);
        QWidget::setTabOrder(m_pShadows, m_pStreak);
        QWidget::setTabOrder(m_pStreak, m_pGround);
        QWidget::setTabOrder(m_pGround, m_pClipGround);
        QWidget::setTabOrder(m_pClipGround, m_pSequence);
        QWidget::setTabOrder(m_pSequence, m_pUseTimeline);
        QWidget::setTabOrder(m_pUseTimeline, m_pWind);
        QWidget::setTabOrder(m_pWind, m_pLength);
        QWidget::setTabOrder(m_pLength, m_pFps);
        QWidget::setTabOrder(m_pFps, m_pFrames);
        QWidget::setTabOrder(m_pFrames, m_pImageScroll);
        QWidget::setTabOrder(m_pImageScroll, m_pAddImage);
    }

private:
    static QFormLayout* Form(QGroupBox* pGroup) { return FormFields::GroupForm(pGroup); }
    static QCheckBox* Check(QWidget* pParent, QFormLayout* pForm, const char* pszLabel, const char* pszName, bool bOn)
    {
        auto* pBox = new QCheckBox(pParent);
        pBox->setObjectName(QString::fromLatin1(pszName));
        pBox->setChecked(bOn);
        // Passing the text rather than a label widget makes the form create the label and set the
        // box as its buddy.
        pForm->addRow(QString::fromLatin1(pszLabel), pBox);
        return pBox;
    }
    static CDoubleSpinBox* Spin(QWidget* pParent, QFormLayout* pForm, const char* pszLabel, const char* pszName,
                                int nDecimals, double dMinimum, double dMaximum, double dStep, double dValue)
    {
        CDoubleSpinBox* pSpin = FormFields::NumberBox(pParent, pszName, nDecimals, dMinimum, dMaximum, dStep, dValue);
        pForm->addRow(QString::fromLatin1(pszLabel), pSpin);
        return pSpin;
    }
};
