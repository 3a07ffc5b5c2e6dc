#pragma once

class QBoxLayout;
class QToolButton;
class QWidget;

// The atlas preview's tool row, shared by the export dialog's atlas pane and the atlas maker: four
// exclusive tools (translate, rotate, uniform scale, scale) and the reset of manual edits.
struct SAtlasToolButtons
{
    QToolButton* m_pTranslate = nullptr;
    QToolButton* m_pRotate = nullptr;
    QToolButton* m_pScaleUniform = nullptr;
    QToolButton* m_pScale = nullptr;
    QToolButton* m_pReset = nullptr;

    // The tools go into pToolLayout under pToolParent; the reset button, a child of pResetParent,
    // is left for the caller to place. Translate starts checked.
    static SAtlasToolButtons Make(QWidget* pToolParent, QBoxLayout* pToolLayout, QWidget* pResetParent);
    // The button of a preview tool number; translate for any other number.
    QToolButton* ButtonFor(int nTool) const;
    // The preview tool number of the checked button.
    int CheckedTool() const;
};
