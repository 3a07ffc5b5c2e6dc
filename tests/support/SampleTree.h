#pragma once

#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/GeneratorRowProperty.h"
#include "tests/support/InstalledSamplePath.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <string>
#include <vector>

// A sample tree of the installed data, loaded by the document as the program loads it, with a
// console application that makes the generators' asset rows as the headless program does.
class CSampleTreeApp : public CDocumentConsoleApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }
    void AddUndo(ZelBase* pObject, const QString& strLabel, bool bCreated) override
    {
        m_astrUndo.push_back(strLabel);
        CDocumentConsoleApp::AddUndo(pObject, strLabel, bCreated);
    }

    // Below 1 a click on a node selects its generator; 1 and above edit nodes.
    int GetManipulatorMode() override { return m_nManipulatorMode; }
    bool IsSpaceDown() override { return m_bSpaceDown; }
    // The wind kind whose vertex layout the nodes fill, as a tree window of that kind answers.
    int GetVertexAttributeLayout() override { return m_nVertexAttributeLayout; }
    // A copy of the render modes when set, so that a test may edit them.
    QString GetRenderModesFolder() override
    {
        return m_strRenderModes.isEmpty() ? CDocumentConsoleApp::GetRenderModesFolder() : m_strRenderModes;
    }

    // The packer folder of the test's own when set.
    QString GetVertexPackingFolder() override
    {
        return m_strVertexPacking.isEmpty() ? CDocumentConsoleApp::GetVertexPackingFolder() : m_strVertexPacking;
    }
    QString GetMeshPackingFolder() override
    {
        return m_strMeshPacking.isEmpty() ? CDocumentConsoleApp::GetMeshPackingFolder() : m_strMeshPacking;
    }
    // Every progress report goes to m_fnOnExportProgress; once it answers true the export is cancelled.
    void ReportExportProgress(const QString& strText, float /*fFraction*/) override
    {
        if (m_fnOnExportProgress && m_fnOnExportProgress(strText))
            m_bExportCancelled = true;
    }
    bool IsExportCancelled() override { return m_bExportCancelled; }

    int m_nManipulatorMode = 0;
    int m_nVertexAttributeLayout = 9;
    QString m_strVertexPacking;
    QString m_strMeshPacking;
    std::function<bool(const QString&)> m_fnOnExportProgress;
    bool m_bExportCancelled = false;
    bool m_bSpaceDown = false;
    QString m_strRenderModes;
    // What the run printed and the undo steps it recorded, for the test to read.
    std::string m_strText;
    std::vector<QString> m_astrUndo;

protected:
    void WriteText(const char* pText) override
    {
        m_strText += pText;
        CDocumentConsoleApp::WriteText(pText);
    }
};

struct SSampleTree
{
    SSampleTree() { m_app.SetDocument(&m_document); }

    // A path below the installed samples folder, such as "VFX/Oak.avp".
    bool Load(const char* szPath)
    {
        return m_document.LoadModel(InstalledSamplePath(szPath), false);
    }
    // Loaded and computed as a headless run computes it.
    bool LoadComputed(const char* szPath) { return Load(szPath) && Model().ComputeHeadless(0); }
    CTreeModel& Model() { return m_document.GetModel(); }

    CSampleTreeApp m_app;
    CTreeDocument m_document;
};
