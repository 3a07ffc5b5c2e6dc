#pragma once

#include "gui/kit/CClickAwayDialog.h"

#include <array>

class CLodSlider;
class CTreeWindow;
class QComboBox;
class QGroupBox;
class QPoint;
class QPushButton;
class QTimer;

// The pop-up in which the user picks a tree's compute resolution and steers its dynamic level of
// detail. Only the user's own slider moves write the manual LOD value.
class CResolutionSelector : public CClickAwayDialog
{
    Q_OBJECT

public:
    CResolutionSelector(CTreeWindow* pOwner, QWidget* pParent);
    ~CResolutionSelector() override;

    void ShowAt(const QPoint& point);
    QPushButton* GetResolutionButton(int nIndex) const { return m_apButtons[std::size_t(nIndex)]; }
    CLodSlider* GetLodSlider() const { return m_pLod; }
    QComboBox* GetLodStyleBox() const { return m_pLodStyle; }
    QGroupBox* GetLodGroup() const { return m_pLodGroup; }
    // The four steps, High to Draft.
    static constexpr std::array<float, 4> kafResolutions{0.0f, 0.333f, 0.667f, 1.0f};

public slots:
    void High();
    void Medium();
    void Low();
    void Draft();
    void LodEnabled();
    void LodSlider(int nValue);
    void LodStyle(int nIndex);
    void EditLod();
    void CheckLodTimer();

protected:
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    void SetResolution(float fValue);
    // The slider shows the model's LOD without writing it back.
    void ShowCurrentLod();

    CTreeWindow* m_pOwner;
    std::array<QPushButton*, 4> m_apButtons{};
    QGroupBox* m_pLodGroup = nullptr;
    CLodSlider* m_pLod = nullptr;
    QComboBox* m_pLodStyle = nullptr;
    QPushButton* m_pEditLOD = nullptr;
    QTimer* m_pTimer = nullptr;
};
