#pragma once

#include "gui/kit/CClickAwayDialog.h"

#include <QPoint>

#include <cstdint>
#include <vector>

class CClickSlider;
class CDoubleSpinBox;
class CSplineProperty;
class CThumbWheel;
class QComboBox;
class ZelProperty;

// The pop-up that sets how curve properties vary from node to node: the variance, its
// distribution, the share of outliers and the cohesion with its noise scale and offset. One serves
// the program; it edits every given property at once and shows the first one's values. Each
// opening records one undo step, before its first change.
class CVarianceSettingsDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    // The fields a change writes.
    enum EField : std::uint32_t
    {
        kVariance = 0x01,
        kDistribution = 0x02,
        kOutliers = 0x04,
        kCohesion = 0x08,
        kCohesionScale = 0x10,
        kCohesionOffset = 0x20,
        kAllFields = 0x3f,
    };

    explicit CVarianceSettingsDialog(QWidget* pParent = nullptr);

    // The program's one dialog, made on first use with the window of the rows as its parent.
    static CVarianceSettingsDialog* Instance();
    // The rows are being made again: their properties may go, so an open dialog lets them go.
    static void ForgetOpenProperties();

    void Open(const std::vector<ZelProperty*>& apProperties, const QPoint& position);
    // Writes the chosen fields of the controls into every property.
    void Apply(std::uint32_t uFields = kAllFields);
    const std::vector<CSplineProperty*>& GetProperties() const { return m_apProperties; }

    CDoubleSpinBox* GetVarianceBox() const { return m_pwVariance; }
    CThumbWheel* GetVarianceWheel() const { return m_pwVarianceWheel; }
    QComboBox* GetDistributionBox() const { return m_pwDistribution; }
    CClickSlider* GetOutliersSlider() const { return m_pwFavorOutliers; }
    CClickSlider* GetCohesionSlider() const { return m_pwCohesion; }
    CDoubleSpinBox* GetScaleBox() const { return m_pwCohesionScale; }
    CDoubleSpinBox* GetOffsetBox() const { return m_pwCohesionOffset; }

public slots:
    void SliderMoved(int nPos);
    void SlotThumbWheelMoved(int nValue);
    void SlotOffsetThumbWheelMoved(int nValue);
    void SlotVarianceThumbWheelMoved(int nValue);
    void SlotTextEdited();
    void SlotTextChanged(double dValue);
    void SlotDistributionChanged(int nIndex);

protected:
    void hideEvent(QHideEvent* pEvent) override;

private:
    std::uint32_t FieldOf(QObject* pControl) const;
    void MoveByWheel(CDoubleSpinBox* pBox, int nValue, std::uint32_t uField);

    CDoubleSpinBox* m_pwVariance = nullptr;
    CThumbWheel* m_pwVarianceWheel = nullptr;
    QComboBox* m_pwDistribution = nullptr;
    CClickSlider* m_pwFavorOutliers = nullptr;
    CClickSlider* m_pwCohesion = nullptr;
    CDoubleSpinBox* m_pwCohesionScale = nullptr;
    CThumbWheel* m_pwScaleThumbwheel = nullptr;
    CDoubleSpinBox* m_pwCohesionOffset = nullptr;
    CThumbWheel* m_pwOffsetThumbwheel = nullptr;
    std::vector<CSplineProperty*> m_apProperties;
    bool m_bUpdating = true;
    bool m_bUndoPending = false;
};
