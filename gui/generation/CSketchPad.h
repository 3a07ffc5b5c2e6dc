#pragma once

#include <QDialog>

class CSketch;
class CThumbWheel;
class CTreeDocument;
class CTreeModel;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;

// The modal dialog of sketch modelling: a large sketch canvas above the placement controls of a
// reference image, and OK, which turns the drawing into forces and generators of the tree. The
// image and its placement are kept in the settings between sessions.
class CSketchPad : public QDialog
{
    Q_OBJECT

public:
    // The scale of the reference image never drops to this or below.
    static constexpr float kfMinimumScale = 0.01f;

    explicit CSketchPad(QWidget* pParent = nullptr);
    // Stores the image and its placement.
    ~CSketchPad() override;

    void SetModel(CTreeModel* pModel);
    void SetTreeWindow(CTreeDocument* pWindow);
    CSketch* GetSketch() const { return m_pwSketch; }
    CThumbWheel* GetXWheel() const { return m_pwXWheel; }
    CThumbWheel* GetYWheel() const { return m_pwYWheel; }
    CThumbWheel* GetScaleWheel() const { return m_pwScaleWheel; }

public slots:
    void MakeGenerators();
    void ChooseImage();
    // Wheel movement in pixels: one pixel moves the image one world unit, or scales it by 0.01.
    void XMoved(int nPixels);
    void YMoved(int nPixels);
    void ScaleMoved(int nPixels);

private:
    void BuildForm();

    CSketch* m_pwSketch = nullptr;
    QPushButton* m_pwChooseImage = nullptr;
    CThumbWheel* m_pwXWheel = nullptr;
    CThumbWheel* m_pwYWheel = nullptr;
    CThumbWheel* m_pwScaleWheel = nullptr;
    QGroupBox* m_pwAttributes = nullptr;
    QDialogButtonBox* m_pwButtonBox = nullptr;
};
