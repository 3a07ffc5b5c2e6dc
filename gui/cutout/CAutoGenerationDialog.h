#pragma once

#include "gui/kit/CClickAwayDialog.h"

class QSlider;
class QToolButton;

// "Generate Points": the density and the three ways of placing outline points.
class CAutoGenerationDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    explicit CAutoGenerationDialog(QWidget* pParent = nullptr);

    QSlider* m_pGenerateVertices = nullptr;
    QToolButton* m_pGenerateSlicesLR = nullptr;
    QToolButton* m_pGenerateSlices = nullptr;
    QToolButton* m_pGenerateAdaptive = nullptr;
};
