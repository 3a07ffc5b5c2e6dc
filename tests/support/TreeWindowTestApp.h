#pragma once

#include "model/document/CDocumentConsoleApp.h"
#include "model/generators/GeneratorRowProperty.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <string>

// A console application for the tree window and its tools: works on the document it is given as the
// headless program does, keeps the settings store in memory, counts the requests the window sends
// and keeps what is printed.
class CTreeWindowTestApp : public CDocumentConsoleApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }
    void RequestRedraw() override { ++m_nRedraws; }
    void CommitPropertyEdits() override { ++m_nCommits; }
    void RemoveControlPointHelpers() override { ++m_nControlPointRemovals; }
    void RefreshTimeline() override { ++m_nTimelineRefreshes; }
    bool IsActiveDocumentLoading() override { return m_bLoading; }
    bool IsSpaceDown() override { return m_bSpaceDown; }
    bool IsShiftDown() override { return m_bShift; }
    bool IsCtrlDown() override { return m_bControl; }
    bool IsAltDown() override { return m_bAlt; }
    int GetManipulatorMode() override { return m_nManipulatorMode; }
    QVariant GetStoredSetting(const QString& strKey) override { return m_mapSettings.value(strKey); }
    void SetStoredSetting(const QString& strKey, const QVariant& value) override { m_mapSettings[strKey] = value; }

    std::string TakeText()
    {
        std::string strText;
        strText.swap(m_strText);
        return strText;
    }

    int m_nRedraws = 0;
    int m_nCommits = 0;
    int m_nControlPointRemovals = 0;
    int m_nTimelineRefreshes = 0;
    bool m_bLoading = false;
    bool m_bSpaceDown = false;
    // The modifiers the window's keys read from the application.
    bool m_bShift = false;
    bool m_bControl = false;
    bool m_bAlt = false;
    // 1 and above: node editing, in which nodes can be selected.
    int m_nManipulatorMode = 0;
    QHash<QString, QVariant> m_mapSettings;

protected:
    void WriteText(const char* pText) override { m_strText += pText; }

private:
    std::string m_strText;
};
