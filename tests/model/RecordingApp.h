#pragma once

#include "tests/framework/CaptureConsoleApp.h"

#include <vector>

class CTreeDocument;

// A console application for the model's tests: counts the requests the model sends, answers the
// editing mode and the serialising state the test chooses, and can pretend a document is open.
class CRecordingApp : public CCaptureConsoleApp
{
public:
    void RequestRedraw() override { ++m_nRedraws; }
    void RequestPropertyBarRefresh(bool bFull, bool bNow) override { ++m_nPropertyBarRefreshes; }
    void RequestWindowRefresh() override { ++m_nWindowRefreshes; }
    void SetAllSelected(bool bSelected) override { m_abSetAllSelected.push_back(bSelected); }
    int GetManipulatorMode() override { return m_nManipulatorMode; }
    bool IsDocumentSerializing() override { return m_bSerializing; }
    // The model only tests the document for null; the stand-in is never dereferenced.
    CTreeDocument* GetActiveDocument() override
    {
        return m_bDocumentOpen ? reinterpret_cast<CTreeDocument*>(&m_nDocumentStandIn) : nullptr;
    }

    // Forgets what was counted so far.
    void ClearCounts()
    {
        m_nRedraws = 0;
        m_nPropertyBarRefreshes = 0;
        m_nWindowRefreshes = 0;
        m_abSetAllSelected.clear();
    }

    int m_nRedraws = 0;
    int m_nPropertyBarRefreshes = 0;
    int m_nWindowRefreshes = 0;
    std::vector<bool> m_abSetAllSelected;
    // 1 and above: node editing, in which nodes can be selected.
    int m_nManipulatorMode = 1;
    bool m_bSerializing = false;
    bool m_bDocumentOpen = false;

private:
    int m_nDocumentStandIn = 0;
};
