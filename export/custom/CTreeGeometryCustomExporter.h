#pragma once

#include "geometry/CTreeGeometryExporter.h"

#include <QString>

// An exporter a user adds with a descriptor file: the tree is handed to an external program as a
// raw XML file, which the program converts into its own format.
class CTreeGeometryCustomExporter : public CTreeGeometryExporter
{
public:
    CTreeGeometryCustomExporter() = default;
    // Leaves the registry.
    ~CTreeGeometryCustomExporter() override;

    bool IsGameExporter() const override { return m_bGameExporter; }
    std::string GetExtension() const override { return m_strExtension; }
    std::string GetMenuName() const override { return m_strMenuName; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;

    // The program to start: found in the descriptors' folder, else as written (a path, or a name
    // the system searches for).
    QString ResolveProgram() const;

    std::string m_strExtension;
    std::string m_strMenuName;
    std::string m_strExecutable;
    std::string m_strExtraArguments;
    bool m_bGameExporter = false;
    // The folder of the descriptor, where a bare program name is looked up first.
    QString m_strFolder;
    bool m_bRegistered = false;
};

// Creates and registers an exporter for every "*.avme" descriptor of the installed
// "custom_exporters" folder. Exporters of an earlier scan are removed first.
void ScanCustomExporters();
// The same for one folder.
void ScanCustomExportersIn(const QString& strFolder);
