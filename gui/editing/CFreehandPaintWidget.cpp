/*
 * Builds a form of brush controls and keeps it in step with the node manipulator that
 * FindFreehandManipulator returns. UpdateGUI copies the manipulator's brush settings into the
 * controls, and SaveGUI copies the controls back whenever one of them changes. Both directions
 * share m_bUpdating: while it is set, the slots ignore the signals that loading the controls sends
 * out. The brush action is stored per paint layer, so the owner has to set the layer before a
 * refresh can show the right one. Fill and clear act on the paint layer at once and record an undo
 * step first.
 */
#include "gui/editing/CFreehandPaintWidget.h"

#include "gui/editing/FreehandTarget.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CColorButton.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CWidgetKitHost.h"
#include "nodes/CNode.h"
#include "render/CNodeManipulator.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// Plain pointers to the form's controls. The widgets belong to their Qt parents, which delete
// them, so the struct has nothing to free.
struct CFreehandPaintWidget::SForm
{
    QGroupBox* m_pwBrushShapeGroup = nullptr;
    CClickSlider* m_pwBrushSize = nullptr;
    CClickSlider* m_pwBrushFalloff = nullptr;
    CClickSlider* m_pwBrushStrength = nullptr;
    QGroupBox* m_pwBrushGroup = nullptr;
    QRadioButton* m_pwPlusMinusCheck = nullptr;
    QLabel* m_pwRGB = nullptr;
    QCheckBox* m_pwR = nullptr;
    QCheckBox* m_pwG = nullptr;
    QCheckBox* m_pwB = nullptr;
    QRadioButton* m_pwSetCheck = nullptr;
    CDoubleSpinBox* m_pwSetValue = nullptr;
    CColorButton* m_pwSetColor = nullptr;
    QRadioButton* m_pwSmoothCheck = nullptr;
    QRadioButton* m_pwEraseCheck = nullptr;
    QGroupBox* m_pwActionsGroup = nullptr;
    QPushButton* m_pwFill = nullptr;
    CDoubleSpinBox* m_pwFillValue = nullptr;
    CColorButton* m_pwFillColor = nullptr;
    QPushButton* m_pwClear = nullptr;
};

namespace
{
// Shared by the set and fill boxes so that both accept the same values. With adaptive steps the
// arrows move by a power of ten that suits the value, such as 1 at 25, and near zero by the
// smallest step three decimals allow, 0.001.
void SetUpPaintValueBox(CDoubleSpinBox* pBox)
{
    pBox->setDecimals(3);
    pBox->setRange(-100.0, 100.0);
    pBox->setSingleStep(0.001);
    pBox->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
}

QLabel* PaintRowLabel(QWidget* pParent, const QString& strText)
{
    auto* pLabel = new QLabel(strText, pParent);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return pLabel;
}
} // namespace

// The controls are built first, then connected, then loaded. Connecting after BuildForm means that
// setting ranges and texts can't trigger a save of a half-built form.
CFreehandPaintWidget::CFreehandPaintWidget(QWidget* pParent) : QWidget(pParent), m_pForm(std::make_unique<SForm>())
{
    BuildForm();
    SForm& f = *m_pForm;
    for (CClickSlider* pSlider : {f.m_pwBrushSize, f.m_pwBrushFalloff, f.m_pwBrushStrength})
        connect(pSlider, &QSlider::valueChanged, this, qOverload<int>(&CFreehandPaintWidget::SaveGUI));
    // The toggled signal also fires when code checks a button, not only on a click.
    // SetValueChanged and SetColorClicked rely on that to get the new action stored.
    for (QRadioButton* pRadio : {f.m_pwPlusMinusCheck, f.m_pwSmoothCheck, f.m_pwSetCheck, f.m_pwEraseCheck})
        connect(pRadio, &QRadioButton::toggled, this, qOverload<bool>(&CFreehandPaintWidget::SaveGUI));
    for (QCheckBox* pCheck : {f.m_pwR, f.m_pwG, f.m_pwB})
        connect(pCheck, &QCheckBox::toggled, this, qOverload<bool>(&CFreehandPaintWidget::SaveGUI));
    connect(f.m_pwClear, &QPushButton::clicked, this, &CFreehandPaintWidget::ClearButton);
    connect(f.m_pwFill, &QPushButton::clicked, this, &CFreehandPaintWidget::FillButton);
    connect(f.m_pwSetValue, &QDoubleSpinBox::valueChanged, this, &CFreehandPaintWidget::SetValueChanged);
    connect(f.m_pwSetColor, &QPushButton::clicked, this, &CFreehandPaintWidget::SetColorClicked);
    connect(f.m_pwFillColor, &QPushButton::clicked, this, &CFreehandPaintWidget::FillColorClicked);
    connect(f.m_pwFillValue, &QDoubleSpinBox::valueChanged, this, qOverload<double>(&CFreehandPaintWidget::SaveGUI));
    // Runs while m_nPaintLayer is still 0. An owner that sets another layer afterwards needs a
    // further UpdateGUI to show that layer's action.
    UpdateGUI();
}

// Defined here, where SForm is complete; a unique_ptr can't delete a type that is only declared,
// as it is in the header.
CFreehandPaintWidget::~CFreehandPaintWidget() = default;

void CFreehandPaintWidget::BuildForm()
{
    SForm& f = *m_pForm;
    setObjectName(QStringLiteral("CFreehandPaintWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(549, 446);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(0, 0, 0, 0);

    f.m_pwBrushShapeGroup = FreehandFormWidget<QGroupBox>(this, "m_pwBrushShapeGroup");
    f.m_pwBrushShapeGroup->setTitle(QStringLiteral("Shape"));
    auto* pShape = new QGridLayout(f.m_pwBrushShapeGroup);
    pShape->setSpacing(4);
    pShape->setContentsMargins(4, 4, 4, 4);
    const char* const apszShapeNames[] = {"m_pwBrushSize", "m_pwBrushFalloff", "m_pwBrushStrength"};
    const char* const apszShapeLabels[] = {"Size", "Falloff", "Strength"};
    // The three tables share the index: i = 1 makes the slider named m_pwBrushFalloff, labels it
    // Falloff and stores it in that member. A new slider needs an entry in each of them, in the
    // same place, and a higher loop limit.
    CClickSlider** appSliders[] = {&f.m_pwBrushSize, &f.m_pwBrushFalloff, &f.m_pwBrushStrength};
    for (int i = 0; i < 3; ++i)
    {
        pShape->addWidget(PaintRowLabel(f.m_pwBrushShapeGroup, QString::fromLatin1(apszShapeLabels[i])), i, 0);
        CClickSlider* pSlider = FreehandFormWidget<CClickSlider>(f.m_pwBrushShapeGroup, apszShapeNames[i]);
        pSlider->setOrientation(Qt::Horizontal);
        // UpdateGUI passes maximum() along with the brush value instead of a fixed 99, so this
        // range can change without touching the loading code.
        pSlider->setRange(0, 99);
        pShape->addWidget(pSlider, i, 1);
        *appSliders[i] = pSlider;
    }
    pLayout->addWidget(f.m_pwBrushShapeGroup);

    f.m_pwBrushGroup = FreehandFormWidget<QGroupBox>(this, "m_pwBrushGroup");
    f.m_pwBrushGroup->setTitle(QStringLiteral("Brush"));
    auto* pBrush = new QGridLayout(f.m_pwBrushGroup);
    pBrush->setHorizontalSpacing(8);
    pBrush->setVerticalSpacing(4);
    pBrush->setContentsMargins(4, 4, 4, 4);
    pBrush->setColumnStretch(1, 1);
    for (int nRow = 0; nRow < 4; ++nRow)
    {
        pBrush->setRowStretch(nRow, 1);
        pBrush->setRowMinimumHeight(nRow, 25);
    }
    // The four action buttons have the same group box as parent, and Qt makes radio buttons with a
    // common parent exclusive. Under different parents two actions could be checked at once.
    f.m_pwPlusMinusCheck = FreehandFormWidget<QRadioButton>(f.m_pwBrushGroup, "m_pwPlusMinusCheck");
    f.m_pwPlusMinusCheck->setText(QStringLiteral("Adjust (+/-)"));
    pBrush->addWidget(f.m_pwPlusMinusCheck, 0, 0);
    auto* pChannels = new QHBoxLayout();
    f.m_pwRGB = FreehandFormWidget<QLabel>(f.m_pwBrushGroup, "m_pwRGB");
    f.m_pwRGB->setText(QStringLiteral("RGB"));
    pChannels->addWidget(f.m_pwRGB);
    f.m_pwR = FreehandFormWidget<QCheckBox>(f.m_pwBrushGroup, "m_pwR");
    f.m_pwG = FreehandFormWidget<QCheckBox>(f.m_pwBrushGroup, "m_pwG");
    f.m_pwB = FreehandFormWidget<QCheckBox>(f.m_pwBrushGroup, "m_pwB");
    pChannels->addWidget(f.m_pwR);
    pChannels->addWidget(f.m_pwG);
    pChannels->addWidget(f.m_pwB);
    pChannels->addStretch(1);
    pBrush->addLayout(pChannels, 0, 1);

    f.m_pwSetCheck = FreehandFormWidget<QRadioButton>(f.m_pwBrushGroup, "m_pwSetCheck");
    f.m_pwSetCheck->setText(QStringLiteral("Paint"));
    pBrush->addWidget(f.m_pwSetCheck, 1, 0);
    auto* pSet = new QHBoxLayout();
    f.m_pwSetValue = FreehandFormWidget<CDoubleSpinBox>(f.m_pwBrushGroup, "m_pwSetValue");
    SetUpPaintValueBox(f.m_pwSetValue);
    pSet->addWidget(f.m_pwSetValue);
    f.m_pwSetColor = FreehandFormWidget<CColorButton>(f.m_pwBrushGroup, "m_pwSetColor");
    pSet->addWidget(f.m_pwSetColor);
    pSet->addStretch(1);
    pBrush->addLayout(pSet, 1, 1);

    f.m_pwSmoothCheck = FreehandFormWidget<QRadioButton>(f.m_pwBrushGroup, "m_pwSmoothCheck");
    f.m_pwSmoothCheck->setText(QStringLiteral("Smooth"));
    pBrush->addWidget(f.m_pwSmoothCheck, 2, 0);
    f.m_pwEraseCheck = FreehandFormWidget<QRadioButton>(f.m_pwBrushGroup, "m_pwEraseCheck");
    f.m_pwEraseCheck->setText(QStringLiteral("Erase"));
    pBrush->addWidget(f.m_pwEraseCheck, 3, 0);
    pLayout->addWidget(f.m_pwBrushGroup);

    f.m_pwActionsGroup = FreehandFormWidget<QGroupBox>(this, "groupBox");
    f.m_pwActionsGroup->setTitle(QStringLiteral("Actions"));
    auto* pActions = new QGridLayout(f.m_pwActionsGroup);
    pActions->setHorizontalSpacing(8);
    pActions->setVerticalSpacing(4);
    pActions->setContentsMargins(4, 4, 4, 4);
    pActions->setRowMinimumHeight(0, 25);
    pActions->setRowMinimumHeight(1, 25);
    f.m_pwFill = FreehandFormWidget<QPushButton>(f.m_pwActionsGroup, "m_pwFill");
    f.m_pwFill->setText(QStringLiteral("Fill"));
    pActions->addWidget(f.m_pwFill, 0, 0);
    auto* pFill = new QHBoxLayout();
    f.m_pwFillValue = FreehandFormWidget<CDoubleSpinBox>(f.m_pwActionsGroup, "m_pwFillValue");
    SetUpPaintValueBox(f.m_pwFillValue);
    pFill->addWidget(f.m_pwFillValue);
    f.m_pwFillColor = FreehandFormWidget<CColorButton>(f.m_pwActionsGroup, "m_pwFillColor");
    pFill->addWidget(f.m_pwFillColor);
    pFill->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pActions->addLayout(pFill, 0, 1);
    f.m_pwClear = FreehandFormWidget<QPushButton>(f.m_pwActionsGroup, "m_pwClear");
    f.m_pwClear->setText(QStringLiteral("Clear"));
    // Push buttons in a dialog are auto-default, so Enter could press this one and wipe the layer;
    // switching that off prevents it.
    f.m_pwClear->setAutoDefault(false);
    pActions->addWidget(f.m_pwClear, 1, 0);
    pLayout->addWidget(f.m_pwActionsGroup);
    pLayout->addStretch(1);
}

// Only the visibility changes. The hidden controls keep their values, and SaveGUI writes the set
// value and the set colour in either mode.
void CFreehandPaintWidget::SetColorMode(bool bColor)
{
    SForm& f = *m_pForm;
    f.m_pwSetValue->setVisible(!bColor);
    f.m_pwFillValue->setVisible(!bColor);
    for (QWidget* pWidget : std::initializer_list<QWidget*>{f.m_pwSetColor, f.m_pwFillColor, f.m_pwRGB, f.m_pwR,
                                                            f.m_pwG, f.m_pwB})
        pWidget->setVisible(bColor);
}

// Without a manipulator the form stays as it is and the flag is not touched.
void CFreehandPaintWidget::UpdateGUI()
{
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    if (pManipulator == nullptr)
        return;
    SForm& f = *m_pForm;
    // The setters below emit change signals. Without the flag, the first slider to move would run
    // SaveGUI and write the controls not yet loaded over the manipulator's own settings.
    m_bUpdating = true;
    f.m_pwBrushSize->setValue(FreehandSliderPosition(f.m_pwBrushSize->maximum(), pManipulator->GetPaintBrushSize()));
    f.m_pwBrushFalloff->setValue(
        FreehandSliderPosition(f.m_pwBrushFalloff->maximum(), pManipulator->GetPaintBrushFalloff()));
    f.m_pwBrushStrength->setValue(
        FreehandSliderPosition(f.m_pwBrushStrength->maximum(), pManipulator->GetPaintBrushStrength()));
    // The value asked for here is the number of the brush action for this widget's layer: 0
    // adjust, 1 smooth, 2 set, 3 erase. Size, falloff and strength are asked for without a layer.
    const int nAction = pManipulator->GetPaintValue(m_nPaintLayer);
    // Exclusive radio buttons cannot all be unchecked one by one; checking the right one is enough
    // for the four actions there are.
    f.m_pwPlusMinusCheck->setChecked(nAction == 0);
    f.m_pwSmoothCheck->setChecked(nAction == 1);
    f.m_pwSetCheck->setChecked(nAction == 2);
    f.m_pwEraseCheck->setChecked(nAction == 3);
    f.m_pwSetValue->setValue(double(pManipulator->GetSetValue()));
    const std::array<float, 3>& afColor = pManipulator->GetSetColor();
    f.m_pwSetColor->SetColor(QColor::fromRgbF(afColor[0], afColor[1], afColor[2], 1.0f));
    const int nMask = pManipulator->GetChannelMask();
    // One bit for each channel, 1 for red, 2 for green and 4 for blue: a mask of 5 checks red and
    // blue. SaveGUI packs the bits the same way.
    f.m_pwR->setChecked((nMask & 1) != 0);
    f.m_pwG->setChecked((nMask & 2) != 0);
    f.m_pwB->setChecked((nMask & 4) != 0);
    m_bUpdating = false;
}

// The overloads with an argument let signals of different types reach the same save. The argument
// is ignored, because SaveGUI reads the controls themselves.
void CFreehandPaintWidget::SaveGUI(int)
{
    SaveGUI();
}

void CFreehandPaintWidget::SaveGUI(double)
{
    SaveGUI();
}

void CFreehandPaintWidget::SaveGUI(bool)
{
    SaveGUI();
}

// Writes the brush settings as a whole, whichever control changed, so the form must have been
// loaded before a user edit arrives.
void CFreehandPaintWidget::SaveGUI()
{
    if (m_bUpdating)
        return;
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    if (pManipulator == nullptr)
        return;
    SForm& f = *m_pForm;
    pManipulator->SetBrushSize(FreehandSliderValue(f.m_pwBrushSize));
    pManipulator->SetBrushFalloff(FreehandSliderValue(f.m_pwBrushFalloff));
    pManipulator->SetBrushStrength(FreehandSliderValue(f.m_pwBrushStrength));
    // The array index is the action number, so the order has to match the numbers UpdateGUI
    // compares with. It differs from the order on screen, where Paint stands above Smooth.
    const QRadioButton* const apActions[] = {f.m_pwPlusMinusCheck, f.m_pwSmoothCheck, f.m_pwSetCheck, f.m_pwEraseCheck};
    for (int nAction = 0; nAction < 4; ++nAction)
        if (apActions[nAction]->isChecked())
            pManipulator->SetPaintValue(m_nPaintLayer, nAction);
    pManipulator->SetSetValue(float(f.m_pwSetValue->value()));
    pManipulator->SetChannelMask((f.m_pwR->isChecked() ? 1 : 0) | (f.m_pwG->isChecked() ? 2 : 0) |
                                 (f.m_pwB->isChecked() ? 4 : 0));
    const QColor& colour = f.m_pwSetColor->GetColor();
    pManipulator->SetSetColor(float(colour.redF()), float(colour.greenF()), float(colour.blueF()));
    RefreshFreehandHover();
}

void CFreehandPaintWidget::SetValueChanged(double)
{
    if (m_bUpdating)
        return;
    // The value is stored first, since the UpdateGUI at the end reloads the box from the
    // manipulator and would otherwise bring the old number back.
    SaveGUI();
    // Typing a value means painting it: the set action follows.
    m_pForm->m_pwSetCheck->setChecked(true);
    // Checking the button has already stored the action through its toggled signal, so this reload
    // shows the same state as the manipulator.
    UpdateGUI();
}

void CFreehandPaintWidget::SetColorClicked()
{
    if (m_bUpdating)
        return;
    CColorButton* pButton = m_pForm->m_pwSetColor;
    // The answer arrives through a slot named as text, which Qt looks up at run time. Renaming
    // SetColorChanged or changing its parameter would still compile, but the chosen colour would
    // no longer arrive.
    if (CWidgetKitHost* pHost = CWidgetKitHost::Get())
        pHost->EditColor(QString(), pButton->GetColor(), this, SLOT(SetColorChanged(QColor)),
                         pButton->mapToGlobal(pButton->rect().bottomLeft()));
    // Asking for a paint colour selects the set action as well, even when no host is there to open
    // the colour editor.
    m_pForm->m_pwSetCheck->setChecked(true);
    UpdateGUI();
}

// The button takes the colour first, because SaveGUI reads it back from the button.
void CFreehandPaintWidget::SetColorChanged(QColor cColor)
{
    if (m_bUpdating)
        return;
    m_pForm->m_pwSetColor->SetColor(cColor);
    SaveGUI();
}

void CFreehandPaintWidget::FillColorClicked()
{
    if (m_bUpdating)
        return;
    // Unlike the paint colour, choosing a fill colour leaves the brush action alone.
    CColorButton* pButton = m_pForm->m_pwFillColor;
    if (CWidgetKitHost* pHost = CWidgetKitHost::Get())
        pHost->EditColor(QString(), pButton->GetColor(), this, SLOT(FillColorChanged(QColor)),
                         pButton->mapToGlobal(pButton->rect().bottomLeft()));
}

void CFreehandPaintWidget::FillColorChanged(QColor cColor)
{
    if (m_bUpdating)
        return;
    m_pForm->m_pwFillColor->SetColor(cColor);
    SaveGUI();
}

void CFreehandPaintWidget::FillButton()
{
    if (m_bUpdating)
        return;
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    if (pManipulator == nullptr)
        return;
    // The undo step has to come before the fill, while the node still holds the paint it should
    // return to.
    RecordFreehandUndo(pManipulator->GetEditedNode(), "Fill paint");
    // The fill colour and value are kept only in the form; SaveGUI doesn't send them to the
    // manipulator. Both are passed here, whichever of the two is visible in the current mode.
    const QColor& colour = m_pForm->m_pwFillColor->GetColor();
    const float afColor[3] = {float(colour.redF()), float(colour.greenF()), float(colour.blueF())};
    pManipulator->FillPaintLayer(afColor, float(m_pForm->m_pwFillValue->value()));
}

void CFreehandPaintWidget::ClearButton()
{
    if (m_bUpdating)
        return;
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    // A node without freehand data has no paint to clear, so the slot leaves before it records an
    // undo step that would change nothing.
    CNode* pNode = pManipulator != nullptr ? pManipulator->GetEditedNode() : nullptr;
    if (pNode == nullptr || pNode->GetFreehandData() == nullptr)
        return;
    RecordFreehandUndo(pNode, "Clear paint");
    pManipulator->ClearPaintLayer();
}
