/*
 * Builds a small form of one tick box and three number rows, followed by Save and Cancel, which
 * are connected to the dialog here. setupUi must run before the pointers are used, and the widgets
 * belong to Qt's parent chain. Nothing here ties frame rate, length and frames together, so that
 * is left to the code using the form.
 */
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

// The form of the sequence options: the timing group and Save or Cancel.
class Ui_RenderSequenceDialog
{
public:
    QGroupBox* groupBox = nullptr;
    QCheckBox* m_pwWind = nullptr;
    QLabel* m_pwFrameRateLabel = nullptr;
    QDoubleSpinBox* m_pwFrameRate = nullptr;
    QLabel* m_pwLengthLabel = nullptr;
    QDoubleSpinBox* m_pwLength = nullptr;
    QLabel* m_pwFramesLabel = nullptr;
    QDoubleSpinBox* m_pwFrames = nullptr;
    QDialogButtonBox* m_pwButtonBox = nullptr;

    void setupUi(QDialog* pDialog)
    {
        pDialog->setObjectName(QStringLiteral("RenderSequenceDialog"));
        pDialog->setWindowTitle(QStringLiteral("Render Sequence"));
        pDialog->resize(234, 230);
        auto* pOuter = new QVBoxLayout(pDialog);
        groupBox = new QGroupBox(QStringLiteral("Timing"), pDialog);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        auto* pForm = new QFormLayout(groupBox);
        pForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* pWindLabel = new QLabel(QStringLiteral("Include wind"), groupBox);
        pWindLabel->setObjectName(QStringLiteral("label_4"));
        m_pwWind = new QCheckBox(groupBox);
        m_pwWind->setObjectName(QStringLiteral("m_pwWind"));
        pForm->addRow(pWindLabel, m_pwWind);
        // Row fills the spin box pointer through a reference and returns the label, so one call
        // sets both members.
        m_pwFrameRateLabel = Row(groupBox, pForm, "Frame rate (fps)", "m_pwFrameRateLabel", m_pwFrameRate, "m_pwFrameRate");
        m_pwLengthLabel = Row(groupBox, pForm, "Length (sec)", "m_pwLengthLabel", m_pwLength, "m_pwLength");
        m_pwFramesLabel = Row(groupBox, pForm, "Frames", "m_pwFramesLabel", m_pwFrames, "m_pwFrames");
        pOuter->addWidget(groupBox);
        m_pwButtonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, pDialog);
        m_pwButtonBox->setObjectName(QStringLiteral("m_pwButtonBox"));
        pOuter->addWidget(m_pwButtonBox);
        // Save has the accept role, so it emits accepted and closes the dialog with Accepted;
        // Cancel ends with Rejected.
        QObject::connect(m_pwButtonBox, &QDialogButtonBox::accepted, pDialog, &QDialog::accept);
        QObject::connect(m_pwButtonBox, &QDialogButtonBox::rejected, pDialog, &QDialog::reject);
    }

private:
    static QLabel* Row(QWidget* pParent, QFormLayout* pForm, const char* pszText, const char* pszLabelName,
                       QDoubleSpinBox*& pSpin, const char* pszName)
    {
        auto* pLabel = new QLabel(QString::fromUtf8(pszText), pParent);
        pLabel->setObjectName(QString::fromLatin1(pszLabelName));
        // Keeps Qt's defaults: two decimals, 0.00 to 99.99, starting at 0. The range must be
        // widened before a larger value is set; 10 s at 30 fps is 300 frames, which would be
        // clamped to 99.99.
        pSpin = new QDoubleSpinBox(pParent);
        pSpin->setObjectName(QString::fromLatin1(pszName));
        pForm->addRow(pLabel, pSpin);
        return pLabel;
    }
};
