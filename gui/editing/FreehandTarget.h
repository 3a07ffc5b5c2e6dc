#pragma once

#include "framework/ZelSysApp.h"
#include "gui/kit/CWidgetKitHost.h"
#include "nodes/CNode.h"
#include "render/CNodeManipulator.h"

#include <QAbstractSlider>
#include <QString>
#include <QWidget>

// The node manipulator of the active tree window, looked up anew for every panel action: the
// freehand panels keep no pointer that a closed window could leave dangling.
inline CNodeManipulator* FindFreehandManipulator()
{
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    return pHost != nullptr ? pHost->GetActiveNodeManipulator() : nullptr;
}

// A slider position for a value in 0..1, rounded to the nearest step.
inline int FreehandSliderPosition(int nMaximum, float fValue)
{
    return int(float(nMaximum) * fValue + 0.5f);
}

// A slider's position as a value in 0..1, its maximum standing for 1.
inline float FreehandSliderValue(const QAbstractSlider* pSlider)
{
    return float(pSlider->value()) / float(pSlider->maximum());
}

// A child widget of a freehand form, named as the form names it.
template <class T>
T* FreehandFormWidget(QWidget* pParent, const char* pszName)
{
    auto* pWidget = new T(pParent);
    pWidget->setObjectName(QString::fromLatin1(pszName));
    return pWidget;
}

// The active manipulator's edited node; null without either.
inline CNode* FindFreehandNode()
{
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    return pManipulator != nullptr ? pManipulator->GetEditedNode() : nullptr;
}

// One undo step for a panel command, taken before the command changes the node; nothing without
// a node, so that a refused command leaves no empty step.
inline bool RecordFreehandUndo(CNode* pNode, const char* pszLabel)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pNode == nullptr || pApp == nullptr)
        return false;
    pApp->AddUndo(pNode, QString::fromLatin1(pszLabel), false);
    return true;
}

// After a saved setting: the brush outline follows at once and the view redraws.
inline void RefreshFreehandHover()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->UpdateManipulatorHover();
        pApp->RequestRedraw();
    }
}
