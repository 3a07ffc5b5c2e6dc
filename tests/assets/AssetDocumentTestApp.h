#pragma once

#include "assets/CAssets.h"
#include "assets/SAssetImportMaps.h"
#include "assets/SImportOptions.h"
#include "assets/SSaveOptions.h"
#include "framework/ZelMasterXMLInterface.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <QString>

#include <string>

// The application as the document sees it while it writes or reads the asset section: a document
// folder for file names, the write-out and undo marks, and a console that keeps what is printed.
class CAssetDocumentApp : public CCaptureConsoleApp
{
public:
    bool IsDocumentSerializing() override { return m_bWriting; }
    bool IsApplyingUndo() override { return m_bApplyingUndo; }
    QString MakeRelativePath(const QString& strPath) override { return MakeRelativePathTo(m_strFolder, strPath); }
    QString MakeAbsolutePath(const QString& strPath) override { return MakeAbsolutePathIn(m_strFolder, strPath); }

    bool m_bWriting = true;
    bool m_bApplyingUndo = false;
    QString m_strFolder = QStringLiteral("/models/oak");
};

// The section as the document writes it: "Assets" under the root, the sub-root while the library
// writes.
inline std::string WriteAssetSection(const CAssets& assets, const SSaveOptions& options = SSaveOptions())
{
    ZelMasterXMLInterface xml;
    xml.NewDocument("Arborvane", "");
    xml.BeginChild("Assets");
    xml.SetSubRoot();
    assets.WriteXml(xml, options);
    xml.ClearSubRoot();
    return xml.SaveToString();
}

// Reads the "Assets" element of a document text as the document does; false when the text is no
// such document.
inline bool ReadAssetSection(CAssets& assets, const std::string& strText, SAssetImportMaps* pMaps = nullptr,
                             const SImportOptions* pOptions = nullptr)
{
    ZelMasterXMLInterface xml;
    if (!xml.LoadFromString(strText) || !xml.EnterChild("Assets") || !xml.SetSubRoot())
        return false;
    assets.ReadXml(xml, pMaps, pOptions);
    xml.ClearSubRoot();
    return true;
}

// A section text from the elements inside "Assets".
inline std::string AssetSection(const std::string& strElements)
{
    return "<Arborvane><Assets>" + strElements + "</Assets></Arborvane>";
}
