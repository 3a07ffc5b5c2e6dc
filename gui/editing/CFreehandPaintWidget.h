#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

// The paint brush of the active tree window's node manipulator for one paint layer kind: brush
// shape, brush action, the value or colour the set action writes, and whole-layer fill and clear.
class CFreehandPaintWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CFreehandPaintWidget(QWidget* pParent = nullptr);
    ~CFreehandPaintWidget() override;

    // Colour mode shows the colour buttons and channels; value mode the two value boxes.
    void SetColorMode(bool bColor);
    // 0 displacement, 1 feature vertices, 2 vertex colours; set by the owner after construction.
    void SetPaintLayer(int nLayer) { m_nPaintLayer = nLayer; }
    int GetPaintLayer() const { return m_nPaintLayer; }
    bool IsUpdating() const { return m_bUpdating; }

public slots:
    void UpdateGUI();
    void SaveGUI(int nValue);
    void SaveGUI(double dValue);
    void SaveGUI(bool bValue);
    void SaveGUI();
    void ClearButton();
    void FillButton();
    void SetColorClicked();
    void SetColorChanged(QColor cColor);
    void FillColorClicked();
    void FillColorChanged(QColor cColor);
    void SetValueChanged(double dValue);

private:
    struct SForm;
    void BuildForm();

    std::unique_ptr<SForm> m_pForm;
    bool m_bUpdating = false;
    int m_nPaintLayer = 0;
};
