#pragma once

#include "framework/NavigationGestures.h"
#include "framework/ZelConsoleApp.h"

#include <QString>

#include <string>
#include <vector>

// The application as the main window answers a viewport: the buttons and keys held, the clock,
// the undo steps recorded and the console text, all set and read by the test.
class CNavigationApp : public ZelConsoleApp
{
public:
    SNavigationInput GetNavigationInput() override { return m_input; }
    int GetNavigationStyle() override { return m_input.m_nScheme; }
    double GetTime() override { return m_dTime; }
    bool IsApplyingUndo() override { return m_bApplyingUndo; }
    void AddUndo(ZelBase* pObject, const QString& strLabel, bool bCreated) override
    {
        m_astrUndo.push_back(strLabel.toStdString());
    }
    void RequestRedraw() override { ++m_nRedraws; }

    std::string TakeText()
    {
        std::string strText;
        strText.swap(m_strText);
        return strText;
    }

    SNavigationInput m_input;
    double m_dTime = 0.0;
    bool m_bApplyingUndo = false;
    std::vector<std::string> m_astrUndo;
    int m_nRedraws = 0;

protected:
    void WriteText(const char* pText) override { m_strText += pText; }

private:
    std::string m_strText;
};

// Input records by buttons and modifiers.
inline SNavigationInput Held(bool bLeft, bool bMiddle, bool bRight, bool bAlt = false, bool bCtrl = false,
                             bool bShift = false, int nScheme = SNavigationInput::kSchemeDefault)
{
    SNavigationInput input;
    input.m_bLeft = bLeft;
    input.m_bMiddle = bMiddle;
    input.m_bRight = bRight;
    input.m_bAlt = bAlt;
    input.m_bCtrl = bCtrl;
    input.m_bShift = bShift;
    input.m_nScheme = nScheme;
    return input;
}
