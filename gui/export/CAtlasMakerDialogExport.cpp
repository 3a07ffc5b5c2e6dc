/*
 * Writes the atlas and everything made from it, starting from a name the user picks or from a path
 * passed in directly. Export only builds a suggested name, asks for the target and completes its
 * extension; ExportTo does the work. ExportTo lays the atlas out again so the image is written and
 * m_layout is fresh, fills either a new model or a temporary asset library from that layout, then
 * commits the staged files. Failures are gathered in one list along the way and reported together,
 * and the dialog is accepted even when that list is not empty.
 */
#include "gui/export/CAtlasMakerDialog.h"

#include "export/CAtlasMakerExport.h"
#include "export/CExportStaging.h"
#include "framework/ZelSysApp.h"
#include "gui/export/CAtlasMaterialChildWidget.h"
#include "gui/export/IAtlasMakerHost.h"
#include "gui/kit/CMessageBox.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QCheckBox>
#include <QRegularExpression>

namespace
{
// Single-bit values, because both are joined into one mask (16 | 64 = 80) for the question box,
// whose answer is then compared with the Yes value.
constexpr int c_nExportButtonYes = 16;
constexpr int c_nExportButtonNo = 64;
const char* const c_pszAtlasFilter = "Bitmap (*.bmp);;OpenEXR (*.exr);;JPEG (*.jpg *.jpeg);;Portable Network Graphics "
                                     "(*.png);;Targa (*.tga);;TIFF (*.tif *.tiff);;";
const char* const c_pszPngFilter = "Portable Network Graphics (*.png)";
} // namespace

// With the filter "JPEG (*.jpg *.jpeg)", "out/leaf" becomes "out/leaf.jpg". Anything after a last
// dot counts as an extension, so "oak.v2" comes back unchanged. An empty path stays empty, which
// ExportTo refuses.
QString CAtlasMakerDialog::CompleteAtlasPath(const QString& strPath, const QString& strFilter)
{
    const QFileInfo file(strPath);
    if (!file.suffix().isEmpty() || strPath.isEmpty())
        return strPath;
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(strFilter);
    // A filter without a "*.ext" pattern falls back to png.
    const QString strExtension = match.hasMatch() ? match.captured(1) : QStringLiteral("png");
    return strPath + QLatin1Char('.') + strExtension;
}

void CAtlasMakerDialog::Export()
{
    CTreeDocument* pDocument = GetDocument();
    if (pDocument == nullptr)
        return;
    QString strSuggested = pDocument->GetFileName();
    const int nDot = strSuggested.lastIndexOf(QLatin1Char('.'));
    // Both kinds of slash are looked for, and a missing one gives -1, so the larger index is the
    // real end of the folder part.
    const int nSeparator = std::max(strSuggested.lastIndexOf(QLatin1Char('/')), strSuggested.lastIndexOf(QLatin1Char('\\')));
    // A dot before the last separator belongs to a folder: "v1.2/oak" must not be cut to "v1".
    if (nDot > nSeparator)
        strSuggested.truncate(nDot);
    strSuggested += QStringLiteral("_Atlas");
    // Only the file name is suggested, without its folder: "trees/oak.avp" ends up as
    // "oak_Atlas.png". With no separator the -1 plus 1 keeps the whole string.
    strSuggested = strSuggested.mid(std::max(strSuggested.lastIndexOf(QLatin1Char('/')),
                                             strSuggested.lastIndexOf(QLatin1Char('\\'))) + 1) +
                   QStringLiteral(".png");
    QString strFilter = QLatin1String(c_pszPngFilter);
    const QString strChosen =
        m_host.AskAtlasFileName(this, QStringLiteral("Save Atlas"), QLatin1String(c_pszAtlasFilter), strSuggested,
                                &strFilter);
    if (strChosen.isEmpty())
        return;
    ExportTo(CompleteAtlasPath(strChosen, strFilter), true);
}

bool CAtlasMakerDialog::ExportTo(const QString& strPath, bool bAskToOpen)
{
    CTreeDocument* pDocument = GetDocument();
    if (pDocument == nullptr || strPath.isEmpty())
        return false;
    ZelSysApp* pApp = ZelSysApp::Get();
    const CAtlasMakerExport::SNames names = CAtlasMakerExport::MakeNames(strPath.toStdString());
    const QFileInfo chosen(strPath);
    const std::string strImage = names.m_strStem + "." + chosen.suffix().toLower().toStdString();
    std::vector<std::string> aFailed;
    if (!QFileInfo(chosen.absolutePath()).isDir())
    {
        CMessageBox::Error(this, QStringLiteral("The folder of [%1] does not exist: nothing was written.").arg(strPath),
                           1, 1);
        return false;
    }
    // Everything is written into a private folder and moved into place at the end, so a run that
    // fails keeps the files that were there before.
    CExportStaging staging;
    staging.Begin(chosen.absolutePath(), QString::fromStdString(names.m_strAtlasName), true);
    // Every writer below must get its target through this function; a file written straight to its
    // final path would bypass the staging folder.
    const CAtlasMakerExport::WritePath fnWritePath = [&staging](const std::string& strTarget) {
        return staging.WritePath(strTarget);
    };
    // This has to run before fill, which reads the layout from m_layout. The call returns nothing,
    // so the check for the file afterwards is how a failed image is noticed.
    RecomputeAtlas(QString::fromStdString(fnWritePath(strImage)));
    if (!QFileInfo::exists(QString::fromStdString(fnWritePath(strImage))))
        aFailed.push_back(strImage);

    std::vector<CAtlasMakerExport::SRow> aRows;
    for (std::size_t j = 0; j < m_apRows.size(); ++j)
    {
        CAtlasMakerExport::SRow row;
        // Rows and materials are parallel arrays, matched by index. The pointer goes into
        // m_vecMaterials, which must not be resized until ExportRows is done.
        row.m_pMaterial = &m_vecMaterials[j];
        row.m_bUpdateCutouts = m_apRows[j]->m_pUpdateCutouts->isChecked();
        row.m_bMakeUvArea = m_apRows[j]->m_pUVArea->isChecked();
        aRows.push_back(row);
    }
    const bool bSeparate = m_pMeshOutput->currentIndex() == 1;
    const CAssets& source = *pDocument->GetModel().GetAssets();
    // Shared by both output modes; only the library it fills differs.
    const auto fill = [&](CAssets& target) {
        const unsigned uIndex = target.AddMaterial(names.m_strAtlasName, -1);
        CAssets::SMaterial& atlas = target.GetMaterials()[uIndex];
        // The assignment from the layout's material overwrites the whole record, so the ID given
        // by AddMaterial is kept aside and put back, and the name is set again.
        const int nId = atlas.ID;
        if (m_layout.m_pGeometry != nullptr && !m_layout.m_pGeometry->m_mapMaterials.empty())
            atlas = m_layout.m_pGeometry->m_mapMaterials.begin()->second;
        atlas.ID = nId;
        atlas.Name = names.m_strAtlasName;
        if (m_layout.m_pGeometry != nullptr)
            CAtlasMakerExport::ExportRows(aRows, *m_layout.m_pGeometry, source, target, bSeparate, names, fnWritePath, aFailed);
    };
    bool bModelSaved = false;
    if (!bSeparate)
    {
        bModelSaved = m_host.SaveNewTree(QString::fromStdString(fnWritePath(names.m_strModelFile)),
                                         [&](CTreeModel& model) {
                                             if (model.GetAssets() != nullptr)
                                                 fill(*model.GetAssets());
                                         });
        if (!bModelSaved)
            aFailed.push_back(names.m_strModelFile);
    }
    else
    {
        // This library lives only for this block; what remains of it is the files ExportRows
        // wrote.
        CAssets target(nullptr);
        fill(target);
    }
    // The files are at their final paths only after this, so it must come before OpenSavedTree.
    if (!staging.Commit(staging.WrittenFiles()))
        aFailed.push_back(strPath.toStdString());
    if (!aFailed.empty())
    {
        QString strList;
        for (const std::string& strFile : aFailed)
        {
            ZelSysApp::PrintMessage(pApp, "<error> Could not save file [%s]\n", strFile.c_str());
            strList += QStringLiteral("\n") + QString::fromStdString(strFile);
        }
        CMessageBox::Error(this, QStringLiteral("These files could not be written:%1").arg(strList), 1, 1);
    }

    SaveAtlasSettings();
    m_bChanged = false;
    const QString strModel = QString::fromStdString(names.m_strModelFile);
    // The conditions short-circuit: the question appears only for a saved model whose caller wants
    // it asked.
    const bool bOpen = !bSeparate && bModelSaved && bAskToOpen &&
                       CMessageBox::Question(this, QStringLiteral("Do you wish to open the exported AVP now?"),
                                             c_nExportButtonYes | c_nExportButtonNo,
                                             c_nExportButtonYes) == c_nExportButtonYes;
    accept();
    if (bOpen)
        m_host.OpenSavedTree(strModel);
    return aFailed.empty();
}
