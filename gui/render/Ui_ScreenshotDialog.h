/*
 * Builds the screenshot options as two grids, image options above sequence options, with a bottom
 * row that holds the clipboard button and Ok and Cancel. Grid prepares a group, a local label
 * maker fixes the label style, and Check and Spin place label and field in the same numbered row.
 * Row numbers are written by hand, so a new row means renumbering the ones below it, or two
 * widgets share a cell. Ok and Cancel are connected to the dialog here; the clipboard button is
 * not.
 */
#pragma once

#include "gui/kit/CColorButton.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/render/FormFields.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// The form of the screenshot options: image options, sequence options and the bottom row.
class Ui_ScreenshotDialog
{
public:
    QGroupBox* groupBox = nullptr;
    QLabel* m_pwAspectLabel = nullptr;
    QCheckBox* m_pwAspect = nullptr;
    CDoubleSpinBox* m_pwWidth = nullptr;
    CDoubleSpinBox* m_pwHeight = nullptr;
    QLabel* m_pwAntiAliasingLabel = nullptr;
    QCheckBox* m_pwAntialiasing = nullptr;
    QLabel* m_pwAlphaLabel = nullptr;
    QCheckBox* m_pwAlpha = nullptr;
    QLabel* m_pwStreakLabel = nullptr;
    QCheckBox* m_pwStreak = nullptr;
    QLabel* m_pwGroundShadowLabel = nullptr;
    // Sits beside the text "Draw ground", with m_pwGroundShadowLabel as its label, so to the user
    // this is the ground option.
    QCheckBox* m_pwShadow = nullptr;
    CColorButton* m_pwBackground = nullptr;
    QLabel* m_pwTransmissionMaskScalarLabel = nullptr;
    CDoubleSpinBox* m_pwTransmissionMaskScalar = nullptr;
    QLabel* m_pwClipboardNote2 = nullptr;
    QGroupBox* m_pwSequenceBox = nullptr;
    QCheckBox* m_pwWind = nullptr;
    QLabel* m_pwFrameRateLabel = nullptr;
    CDoubleSpinBox* m_pwFrameRate = nullptr;
    QLabel* m_pwLengthLabel = nullptr;
    CDoubleSpinBox* m_pwLength = nullptr;
    QLabel* m_pwFramesLabel = nullptr;
    CDoubleSpinBox* m_pwFrames = nullptr;
    QPushButton* m_pwClipboard = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* pDialog)
    {
        pDialog->setObjectName(QStringLiteral("ScreenshotDialog"));
        pDialog->setWindowTitle(QStringLiteral("Screenshot"));
        pDialog->resize(300, 420);
        pDialog->setMinimumWidth(300);
        auto* pOuter = new QVBoxLayout(pDialog);

        groupBox = new QGroupBox(QStringLiteral("Image Options"), pDialog);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        QGridLayout* pImage = Grid(groupBox);
        const auto ImageLabel = [&](const char* pszText, const char* pszName) {
            QLabel* pLabel = Label(groupBox, pszText, pszName);
            // Qt mirrors left and right alignment in a right-to-left widget, so AlignLeft below
            // puts the text against the right edge, next to the field. Changing one of the two
            // settings alone would move the text to the far left.
            pLabel->setLayoutDirection(Qt::RightToLeft);
            pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            return pLabel;
        };
        m_pwAspectLabel = ImageLabel("Keep aspect ratio", "m_pwAspectLabel");
        // Check sets no state, so the tick boxes start unchecked; the last number is the grid row.
        m_pwAspect = Check(groupBox, pImage, m_pwAspectLabel, "m_pwAspect", 0);
        // After the name come row, decimals, minimum, maximum, step and value: row 1, no decimals,
        // 16 to 4096 in steps of 1, starting at 16. Row and decimals are both int, so swapping
        // them compiles without complaint.
        m_pwWidth = Spin(groupBox, pImage, ImageLabel("Width", "label"), "m_pwWidth", 1, 0, 16, 4096, 1, 16);
        m_pwHeight = Spin(groupBox, pImage, ImageLabel("Height", "label_2"), "m_pwHeight", 2, 0, 16, 4096, 1, 16);
        m_pwWidth->setMinimumWidth(70);
        m_pwHeight->setMinimumWidth(70);
        m_pwAntiAliasingLabel = ImageLabel("Antialiasing", "m_pwAntiAliasingLabel");
        m_pwAntialiasing = Check(groupBox, pImage, m_pwAntiAliasingLabel, "m_pwAntialiasing", 3);
        m_pwAlphaLabel = ImageLabel("Include alpha", "m_pwAlphaLabel");
        m_pwAlpha = Check(groupBox, pImage, m_pwAlphaLabel, "m_pwAlpha", 4);
        m_pwStreakLabel = ImageLabel("Streak colors", "m_pwStreakLabel");
        m_pwStreak = Check(groupBox, pImage, m_pwStreakLabel, "m_pwStreak", 5);
        m_pwGroundShadowLabel = ImageLabel("Draw ground", "m_pwGroundShadowLabel");
        m_pwShadow = Check(groupBox, pImage, m_pwGroundShadowLabel, "m_pwShadow", 6);
        m_pwBackground = new CColorButton(groupBox, QColor(Qt::gray));
        m_pwBackground->setObjectName(QStringLiteral("m_pwBackground"));
        m_pwBackground->setText(QStringLiteral("PushButton"));
        m_pwBackground->setMinimumWidth(70);
        m_pwBackground->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        pImage->addWidget(ImageLabel("Background", "label_5"), 7, 0);
        pImage->addWidget(m_pwBackground, 7, 1);
        m_pwTransmissionMaskScalarLabel = ImageLabel("Transmission scalar", "m_pwTransmissionMaskScalarLabel");
        // Row 8 with six decimals: the step is 0.01, while the extra places leave room for finer
        // values such as 0.123456.
        m_pwTransmissionMaskScalar = Spin(groupBox, pImage, m_pwTransmissionMaskScalarLabel,
                                          "m_pwTransmissionMaskScalar", 8, 6, 0.0, 99.0, 0.01, 1.0);
        m_pwClipboardNote2 = new QLabel(groupBox);
        m_pwClipboardNote2->setObjectName(QStringLiteral("m_pwClipboardNote2"));
        m_pwClipboardNote2->setTextFormat(Qt::RichText);
        m_pwClipboardNote2->setWordWrap(true);
        m_pwClipboardNote2->setText(QStringLiteral(
            "<p><span style=\" font-weight:600;\">Note:</span> The generated material data will be available in "
            "the clipboard for pasting into a current or new material.</p>"));
        // Spans one row and both columns so that the wrapped text has the full width of the group.
        pImage->addWidget(m_pwClipboardNote2, 9, 0, 1, 2);
        pOuter->addWidget(groupBox);

        m_pwSequenceBox = new QGroupBox(QStringLiteral("Sequence Options"), pDialog);
        m_pwSequenceBox->setObjectName(QStringLiteral("m_pwSequenceBox"));
        QGridLayout* pSequence = Grid(m_pwSequenceBox);
        const auto SequenceLabel = [&](const char* pszText, const char* pszName) {
            QLabel* pLabel = Label(m_pwSequenceBox, pszText, pszName);
            // Plain right alignment gives the same look as the mirrored image labels.
            pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return pLabel;
        };
        m_pwWind = Check(m_pwSequenceBox, pSequence, SequenceLabel("Include wind", "label_3"), "m_pwWind", 0);
        m_pwFrameRateLabel = SequenceLabel("Frame rate (fps)", "m_pwFrameRateLabel");
        // The minimum is 0, so code that divides by the frame rate has to handle zero.
        m_pwFrameRate = Spin(m_pwSequenceBox, pSequence, m_pwFrameRateLabel, "m_pwFrameRate", 1, 3, 0.0, 1000.0, 0.1, 30.0);
        m_pwLengthLabel = SequenceLabel("Length (sec)", "m_pwLengthLabel");
        m_pwLength = Spin(m_pwSequenceBox, pSequence, m_pwLengthLabel, "m_pwLength", 2, 2, 0.0, 1000000.0, 0.01, 0.0);
        m_pwFramesLabel = SequenceLabel("Frames", "m_pwFramesLabel");
        // With a length of 0 the starting count is 0 too, whatever the frame rate; 10 s at 30 fps
        // would be 300, inside the limit of 10,000.
        m_pwFrames = Spin(m_pwSequenceBox, pSequence, m_pwFramesLabel, "m_pwFrames", 3, 0, 0.0, 10000.0, 1.0, 0.0);
        pOuter->addWidget(m_pwSequenceBox);
        // Takes the extra height of a tall dialog, so the groups and the bottom row do not
        // stretch.
        pOuter->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));

        auto* pBottom = new QHBoxLayout();
        m_pwClipboard = new QPushButton(QStringLiteral("To clipboard"), pDialog);
        m_pwClipboard->setObjectName(QStringLiteral("m_pwClipboard"));
        pBottom->addWidget(m_pwClipboard);
        pBottom->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        pBottom->addWidget(buttonBox);
        pOuter->addLayout(pBottom);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, pDialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, pDialog, &QDialog::reject);
    }

private:
    static QGridLayout* Grid(QGroupBox* pGroup)
    {
        auto* pGrid = new QGridLayout(pGroup);
        pGrid->setSpacing(3);
        pGrid->setContentsMargins(6, 6, 6, 3);
        // Column 1 alone stretches, so the fields grow with the dialog while the labels keep their
        // width.
        pGrid->setColumnStretch(1, 1);
        return pGrid;
    }
    static QLabel* Label(QWidget* pParent, const char* pszText, const char* pszName)
    {
        auto* pLabel = new QLabel(QString::fromUtf8(pszText), pParent);
        pLabel->setObjectName(QString::fromLatin1(pszName));
        return pLabel;
    }
    // Takes a label made by the caller, who can store it in a member or pass it straight through;
    // without a member it can be found by object name.
    static QCheckBox* Check(QWidget* pParent, QGridLayout* pGrid, QLabel* pLabel, const char* pszName, int nRow)
    {
        auto* pCheck = new QCheckBox(pParent);
        pCheck->setObjectName(QString::fromLatin1(pszName));
        pGrid->addWidget(pLabel, nRow, 0);
        pGrid->addWidget(pCheck, nRow, 1);
        return pCheck;
    }
    static CDoubleSpinBox* Spin(QWidget* pParent, QGridLayout* pGrid, QLabel* pLabel, const char* pszName, int nRow,
                                int nDecimals, double dMinimum, double dMaximum, double dStep, double dValue)
    {
        CDoubleSpinBox* pSpin = FormFields::NumberBox(pParent, pszName, nDecimals, dMinimum, dMaximum, dStep, dValue);
        // Lets the box fill the width of column 1 while its height stays fixed.
        pSpin->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        pGrid->addWidget(pLabel, nRow, 0);
        pGrid->addWidget(pSpin, nRow, 1);
        return pSpin;
    }
};
