#pragma once

#include "assets/CAssets.h"
#include "gui/assets/TImageAssetPane.h"

class CAssetPreview;
class CClickSlider;
class CNoWheelComboBox;
class CTreeModel;
class QCheckBox;

// How the displacement pane reaches its records in the library.
struct SDisplacementAssets
{
    static std::vector<CAssets::SRoughness>& List(CAssets& assets) { return assets.GetRoughnesses(); }
    static const std::vector<CAssets::SRoughness>& List(const CAssets& assets) { return assets.GetRoughnesses(); }
    static unsigned Add(CAssets& assets, const std::string& strName) { return assets.AddRoughness(strName, -1); }
    static void Remove(CAssets& assets, unsigned nIndex) { assets.RemoveRoughness(nIndex); }
    static bool Load(CAssets::SRoughness& record) { return CAssets::LoadRoughnessImage(record); }
    static void Notify(CTreeModel& model);
};

using CDisplacementPaneBase = TImageAssetPane<CAssets::SRoughness, SDisplacementAssets>;

// The pane of displacement maps: grey-scale images that branch geometry is displaced by, with the
// channel read and the smoothing, brightness, contrast and normalising of the loaded values.
class CAssetDisplacementPane : public CDisplacementPaneBase
{
    Q_OBJECT

public:
    explicit CAssetDisplacementPane(QWidget* pParent = nullptr);
    ~CAssetDisplacementPane() override;

    // The filter of the file dialogs and of the drop test.
    static const QString& ImageFilter();

public slots:
    void Browse();
    void Reload();
    void Filename();
    void Channel(int nRow);
    void SmoothChange(int nValue);
    void BrightnessChange(int nValue);
    void ContrastChange(int nValue);
    void NormalizeChange();

protected:
    // A mouse drag on a slider is one undo step, however many idle steps pass during it.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void ShowRecord(int nIndex) override;
    void ShowNoRecord() override;
    QString FileFilter() const override { return ImageFilter(); }

private:
    // One undo step per idle period however many slider steps; then the record's image again.
    void ApplySetting(void (*pStore)(CAssets::SRoughness&, float), float fValue);

    CNoWheelComboBox* m_pwChannel = nullptr;
    CClickSlider* m_pSmoothing = nullptr;
    CClickSlider* m_pBrightness = nullptr;
    CClickSlider* m_pContrast = nullptr;
    QCheckBox* m_pNormalize = nullptr;
    CAssetPreview* m_pwPreview = nullptr;
};
