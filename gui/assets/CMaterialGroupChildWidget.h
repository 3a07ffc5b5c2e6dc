#pragma once

#include <QWidget>

class CDoubleSpinBox;
class CNoWheelComboBox;
class CSplineButton;
class CSplineProperty;
class QPushButton;
class QToolButton;
class ZelPropertyContainer;

// One member row of a material set: the member's thumbnail, its material, a delete button, its
// weight and its season curve. The curve is a property of the set pane's container, which the
// shared curve editor edits; the row deletes it from the container with itself.
class CMaterialGroupChildWidget : public QWidget
{
    Q_OBJECT

public:
    CMaterialGroupChildWidget(ZelPropertyContainer& container, QWidget* pParent = nullptr);
    ~CMaterialGroupChildWidget() override;

    QPushButton* m_pPreview = nullptr;
    CNoWheelComboBox* m_pMaterial = nullptr;
    QToolButton* m_pDelete = nullptr;
    CDoubleSpinBox* m_pWeight = nullptr;
    CSplineButton* m_pSeason = nullptr;
    CSplineProperty* m_pSeasonCurve = nullptr;

private:
    ZelPropertyContainer& m_container;
};
