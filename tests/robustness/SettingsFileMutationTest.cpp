/*
 * Damages an export options file and a custom exporter descriptor, and requires usable values or a
 * stated reason. The options are read by CCommandLine::ReadExportOptionsFile, once for plain and
 * once for game export, into a fresh set of defaults. The descriptor is picked up by scanning its
 * folder and then looked for among the registered exporters. Those are shared by the whole
 * program, so each input scans again before it looks, and the test ends with one more scan.
 */
#include "app/CCommandLine.h"
#include "export/ExportOptionKeys.h"
#include "export/custom/CTreeGeometryCustomExporter.h"
#include "framework/ZelMasterXMLInterface.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "nodes/SExportOptions.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/robustness/CMutationDriver.h"
#include "tests/support/FileBytes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(SettingsFileMutation, DamagedExportOptionsFilesGiveUsableOptionsOrAnError)
{
    // Fractions, whole numbers, booleans and names with spaces are mixed here, so that damage can
    // fall on each of these kinds of value.
    const QByteArray original = "[Options]\nTransformScale=2.5\nTransformSwapYZ=true\nGroupingLod=LODs + billboard\n"
                                "BillboardCount=3\nBillboardTopDown=false\nBillboardTopDownHeight=0.4\n"
                                "TextureMaxResolution=1024\nTexturePacking=Default\nIncludeBones=true\n"
                                "AnimationWind=true\nAnimationFPS=24\nAnimationLength=3\nAnimationWindStrength=0.5\n"
                                "FBXAxis=Y up\nVertexColorRed=3\n";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("options.ini"));
    for (const bool bGame : {false, true})
    {
        SCOPED_TRACE(bGame);
        CTreeGeometryExporter* pExporter =
            bGame ? FindGameGeometryExporter("tree.fbx") : FindGeometryExporter("tree.fbx");
        ASSERT_NE(pExporter, nullptr);
        // Depends only on the exporter and the kind of export, so it is worked out once and shared
        // by all the inputs of the run.
        const std::set<int> setShown = ExportOptionKeys::ShownOptions(*pExporter, bGame);
        const CMutationDriver driver(bGame ? "game export options file" : "export options file", original,
                                     CMutationDriver::eText);
        driver.Run(1500, [&](const QByteArray& bytes) {
            EXPECT_TRUE(WriteBytes(strPath, bytes));
            // Starting from the defaults each time keeps one input's values from reaching the
            // next. A key that the damage removed leaves its default, which has to pass the checks
            // below as well.
            SExportOptions options = ExportOptionKeys::DefaultOptions(bGame);
            QStringList astrNotTaken;
            QString strError;
            // False means the file as a whole was refused, and then there must be an error text.
            // Single options listed in astrNotTaken do not make the file fail.
            if (!CCommandLine::ReadExportOptionsFile(strPath, setShown, bGame, options, astrNotTaken, strError))
            {
                EXPECT_FALSE(strError.isEmpty());
                return false;
            }
            // What is taken is a value an export can use.
            for (const float fValue : {options.m_fScale, options.m_fBillboardTopDownHeight,
                                       options.m_fAnimationWindStrength, options.m_fAnimationFps,
                                       options.m_fAnimationLength, options.m_fAnimationWindPad})
                EXPECT_TRUE(std::isfinite(fValue)) << fValue;
            // The scale may be any finite number, negative ones included, as the export sheet takes it.
            EXPECT_GT(options.m_fAnimationFps, 0.0f);
            // Zero is a valid length and a valid billboard count, while the frame rate above has
            // to be greater than zero.
            EXPECT_GE(options.m_fAnimationLength, 0.0f);
            EXPECT_GE(options.m_nBillboardCount, 0);
            return true;
        });
        if (HasFailure())
            break;
    }
}

TEST(SettingsFileMutation, DamagedExporterDescriptorsAddAnExporterOrSayWhyNot)
{
    const std::string strBody = "<ArborvaneMeshExporter><Name>Test format</Name><Extension>zzq</Extension>"
                                "<Executable>converter</Executable><ExtraArguments>-fast</ExtraArguments>"
                                "<GameExporter>false</GameExporter></ArborvaneMeshExporter>";
    const QByteArray original(strBody.data(), qsizetype(strBody.size()));
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("custom.avme"));
    const CMutationDriver driver("custom exporter descriptor", original, CMutationDriver::eXml);
    driver.Run(1500, [&](const QByteArray& bytes) {
        EXPECT_TRUE(WriteBytes(strPath, bytes));
        // The file has to be written before the scan, which finds it by its folder.
        ScanCustomExportersIn(dir.path());
        // Taken before the descriptor is loaded again below, so that anything this second load
        // prints is not mistaken for the scan's message.
        const std::string strText = app.TakeText();
        // The descriptor as the scan reads it.
        ZelMasterXMLInterface xml;
        // The damage may have changed the extension or the game flag, so the lookup uses what the
        // file says now: if zzq became zq, the exporter is looked for under tree.zq. A file that
        // does not load or has another root leaves the extension empty and is not looked for at
        // all.
        std::string strExtension;
        bool bGame = false;
        if (xml.Load(strPath.toStdString()) && xml.GetRootName() == "ArborvaneMeshExporter")
        {
            strExtension = xml.GetChildString("Extension", "");
            bGame = xml.GetChildBool("GameExporter", false);
        }
        CTreeGeometryExporter* pFound = nullptr;
        if (!strExtension.empty())
            pFound = bGame ? FindGameGeometryExporter("tree." + strExtension)
                           : FindGeometryExporter("tree." + strExtension);
        // A damaged extension may match an exporter of another class, so finding one is not
        // enough: only a custom exporter counts as added. The cast of a null pointer gives null,
        // which covers the lookups that found nothing or never ran.
        const bool bAdded = dynamic_cast<CTreeGeometryCustomExporter*>(pFound) != nullptr;
        if (!bAdded)
        {
            EXPECT_NE(strText.find("<warning>The custom exporter [custom.avme] was not added: "), std::string::npos)
                << "Not added without a word: " << strText;
        }
        return bAdded;
    });
    // Scans once more without the temporary folder while dir still exists, since the folder is
    // deleted with it.
    ScanCustomExportersIn(QString());
}
