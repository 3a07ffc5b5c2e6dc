#pragma once

#include "gui/kit/CClickAwayDialog.h"

#include <array>

class QComboBox;

// "Edit Vertex Color": which quantity each channel of the exported vertex colour takes. It keeps
// nothing: its owner connects the four selectors and takes every change at once.
class CVertexColorPacking : public CClickAwayDialog
{
    Q_OBJECT

public:
    explicit CVertexColorPacking(QWidget* pParent);

    // Shrinks the pop-up, shows it at the screen position kept inside the screen, and focuses "Red".
    static void ShowAt(CVertexColorPacking* pPopup, const QPoint& position);
    // Red, green, blue and alpha; indices of the ten choices.
    void SetChoices(const std::array<int, 4>& anChoices);
    std::array<int, 4> GetChoices() const;
    std::array<QComboBox*, 4> Selectors() const { return {m_pRed, m_pGreen, m_pBlue, m_pAlpha}; }

    QComboBox* m_pRed = nullptr;
    QComboBox* m_pGreen = nullptr;
    QComboBox* m_pBlue = nullptr;
    QComboBox* m_pAlpha = nullptr;
};
