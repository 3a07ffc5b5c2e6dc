/*
 * Builds the tool buttons of the atlas editor and translates between them and the tool numbers of
 * CAtlasItemEditor. Make() creates the set, ButtonFor() goes from number to button and
 * CheckedTool() goes back, both falling back on the translate tool. The struct holds plain
 * pointers; the buttons belong to their Qt parents.
 */
#include "gui/export/SAtlasToolButtons.h"

#include "export/CAtlasItemEditor.h"
#include "gui/kit/CSVGIconEngine.h"

#include <QBoxLayout>
#include <QToolButton>

SAtlasToolButtons SAtlasToolButtons::Make(QWidget* pToolParent, QBoxLayout* pToolLayout, QWidget* pResetParent)
{
    const auto make = [](QWidget* pParent, const char* pName, const char* pIcon, const QString& strTip,
                         bool bCheckable) {
        auto* pButton = new QToolButton(pParent);
        pButton->setObjectName(QLatin1String(pName));
        pButton->setIcon(CSVGIconEngine::Icon(QLatin1String(pIcon)));
        pButton->setToolTip(strTip);
        pButton->setCheckable(bCheckable);
        // Auto-exclusion works among buttons of the same parent, so the four tools must share
        // pToolParent. The reset button is neither checkable nor exclusive and stays out of it
        // even if both parents are the same widget.
        pButton->setAutoExclusive(bCheckable);
        return pButton;
    };
    SAtlasToolButtons buttons;
    buttons.m_pTranslate =
        make(pToolParent, "m_pTranslate", "arrows-out-cardinal",
             QStringLiteral("<html><head/><body><p>Translate tool&nbsp;&nbsp;&nbsp;&nbsp;W</p></body></html>"), true);
    buttons.m_pRotate = make(pToolParent, "m_pRotate", "arrows-clockwise",
                             QStringLiteral("<html><head/><body><p>Rotate tool&nbsp;&nbsp;&nbsp;&nbsp;E</p></body></html>"),
                             true);
    buttons.m_pScaleUniform =
        make(pToolParent, "m_pScaleUniform", "frame-corners-square",
             QStringLiteral("<html><head/><body><p>Scale uniform tool&nbsp;&nbsp;&nbsp;&nbsp;R</p></body></html>"), true);
    buttons.m_pScale = make(pToolParent, "m_pScale", "frame-corners-tall",
                            QStringLiteral("<html><head/><body><p>Scale tool&nbsp;&nbsp;&nbsp;&nbsp;R</p></body></html>"),
                            true);
    buttons.m_pReset =
        make(pResetParent, "m_pReset", "clock-counter-clockwise", QStringLiteral("Reset manual edits"), false);
    // The reset button is not put in this layout; placing it is left to the caller.
    for (QToolButton* pTool : {buttons.m_pTranslate, buttons.m_pRotate, buttons.m_pScaleUniform, buttons.m_pScale})
        pToolLayout->addWidget(pTool);
    // Auto-exclusion does not check a button by itself, so one tool is chosen from the start.
    buttons.m_pTranslate->setChecked(true);
    return buttons;
}

QToolButton* SAtlasToolButtons::ButtonFor(int nTool) const
{
    switch (nTool)
    {
    case CAtlasItemEditor::Rotate:
        return m_pRotate;
    case CAtlasItemEditor::ScaleUniform:
        return m_pScaleUniform;
    case CAtlasItemEditor::Scale:
        return m_pScale;
    default:
        return m_pTranslate;
    }
}

int SAtlasToolButtons::CheckedTool() const
{
    // Asks the buttons themselves, so no separate record of the tool can fall out of step. With
    // none of these three checked the answer is Translate.
    if (m_pRotate->isChecked())
        return CAtlasItemEditor::Rotate;
    if (m_pScale->isChecked())
        return CAtlasItemEditor::Scale;
    if (m_pScaleUniform->isChecked())
        return CAtlasItemEditor::ScaleUniform;
    return CAtlasItemEditor::Translate;
}
