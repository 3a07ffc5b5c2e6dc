#pragma once

#include "assets/CAssets.h"
#include "gui/assets/TImageAssetPane.h"

#include <array>

class CAssetPreview;
class CDoubleSpinBox;
class CNoWheelComboBox;
class CTreeModel;
class QRadioButton;
class QStackedWidget;

// How the mask pane reaches its records in the library.
struct SMaskAssets
{
    static std::vector<CAssets::SMask>& List(CAssets& assets) { return assets.GetMasks(); }
    static const std::vector<CAssets::SMask>& List(const CAssets& assets) { return assets.GetMasks(); }
    static unsigned Add(CAssets& assets, const std::string& strName) { return assets.AddMask(strName, -1); }
    static void Remove(CAssets& assets, unsigned nIndex) { assets.RemoveMask(nIndex); }
    static bool Load(CAssets::SMask& record) { return CAssets::LoadMaskImage(record); }
    static void Notify(CTreeModel& model);
};

using CMaskPaneBase = TImageAssetPane<CAssets::SMask, SMaskAssets>;

// The pane of masks: where a generator's children may grow, by terrain elevation and slope, by
// texture coordinates or by one channel of an image; inclusive or exclusive, with fuzzy edges.
class CAssetMaskPane : public CMaskPaneBase
{
    Q_OBJECT

public:
    // The settings edited by a spin box with its changed, done and start-scroll slots.
    enum ETriple
    {
        T_FUZZINESS,
        T_MIN1,
        T_MIN2,
        T_MAX1,
        T_MAX2,
        T_ABSMIN,
        T_ABSMAX,
        T_MINU,
        T_MINV,
        T_MAXU,
        T_MAXV,
        T_COUNT
    };

    explicit CAssetMaskPane(QWidget* pParent = nullptr);
    ~CAssetMaskPane() override;

public slots:
    void TypeChanged(int nRow);
    void Browse();
    void Reload();
    void Filename();
    void Channel(int nRow);
    void FuzzinessChanged(double fValue);
    void FuzzinessDone();
    void FuzzinessStartScroll();
    void Min1Changed(double fValue);
    void Min1Done();
    void Min1StartScroll();
    void Min2Changed(double fValue);
    void Min2Done();
    void Min2StartScroll();
    void Max1Changed(double fValue);
    void Max1Done();
    void Max1StartScroll();
    void Max2Changed(double fValue);
    void Max2Done();
    void Max2StartScroll();
    void AbsMinChanged(double fValue);
    void AbsMinDone();
    void AbsMinStartScroll();
    void AbsMaxChanged(double fValue);
    void AbsMaxDone();
    void AbsMaxStartScroll();
    void MinUChanged(double fValue);
    void MinUDone();
    void MinUStartScroll();
    void MinVChanged(double fValue);
    void MinVDone();
    void MinVStartScroll();
    void MaxUChanged(double fValue);
    void MaxUDone();
    void MaxUStartScroll();
    void MaxVChanged(double fValue);
    void MaxVDone();
    void MaxVStartScroll();
    void Behavior(int nRow);
    void TerrainRelative(bool bChecked);
    void TerrainAbsolute(bool bChecked);

protected:
    void PrepareFileRecord(CAssets::SMask& mask) override;
    void ShowRecord(int nIndex) override;
    void ShowNoRecord() override;
    QString FileFilter() const override;

private:
    void BuildForm();
    void TripleChanged(ETriple eTriple, double fValue);
    void TripleDone(ETriple eTriple);
    void TripleStartScroll(ETriple eTriple);
    // The stored value of the spin box, narrowed to the record's float.
    void StoreTriple(ETriple eTriple);
    void SetUseRelative(bool bRelative);

    CNoWheelComboBox* m_pwBehavior = nullptr;
    CNoWheelComboBox* m_pwType = nullptr;
    QStackedWidget* m_pwStack = nullptr;
    CNoWheelComboBox* m_pwChannel = nullptr;
    CAssetPreview* m_pwPreview = nullptr;
    QRadioButton* m_pwRelative = nullptr;
    QRadioButton* m_pwAbsolute = nullptr;
    std::array<CDoubleSpinBox*, T_COUNT> m_apTriples{};
};
