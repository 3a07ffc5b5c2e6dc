#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The program started on a sample as a user starts it, with the developers' screenshot switch: once
// the tree has computed and drawn, its window shows the tree's green over the viewport background.
TEST(MainWindowScreenshot, SampleTreeIsDrawnInTheViewportOverTheBackground)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strShot = folder.filePath(QStringLiteral("window.png"));
    // Settings of its own, so the picture never depends on a stored layout.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.path());
    environment.insert(QStringLiteral("ARBORVANE_SCREENSHOT"), strShot);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(AV_APP_PATH), {QStringLiteral("Meadow_grass")});
    ASSERT_TRUE(program.waitForFinished(300000));
    const QString strOutput = QString::fromUtf8(program.readAll());
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << strOutput.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << strOutput.toStdString();

    const QImage image(strShot);
    ASSERT_FALSE(image.isNull()) << strOutput.toStdString();
    int nGreen = 0;
    int nBackground = 0;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor colour = image.pixelColor(x, y);
            const int r = colour.red();
            const int g = colour.green();
            const int b = colour.blue();
            if (g > r + 20 && g > b + 20)
                ++nGreen;
            // The viewport's blue-grey gradient.
            else if (b > r + 10 && b > g && r > 60)
                ++nBackground;
        }
    }
    EXPECT_GT(nGreen, 1000);
    EXPECT_GT(nBackground, 50000);
}

namespace
{

// The program's files in the folder's cache: its compiled programs, kept between runs.
QStringList ShaderCacheFiles(const QString& strCache)
{
    QStringList astrFiles;
    QDirIterator files(strCache + QStringLiteral("/Arborvane"), {QStringLiteral("*.bin")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        astrFiles.append(files.next());
    return astrFiles;
}

// One run on the sample until its window has drawn, with the folder for settings and caches.
void RunOnce(const QTemporaryDir& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* pszVariable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(pszVariable), folder.path());
    environment.insert(QStringLiteral("ARBORVANE_SCREENSHOT"), folder.filePath(QStringLiteral("window.png")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(AV_APP_PATH), {QStringLiteral("Meadow_grass")});
    ASSERT_TRUE(program.waitForFinished(300000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
}

} // namespace

// The viewport's programs are kept for the next start while "Cache shaders to disk" is on, and the
// file goes when the preference is off.
TEST(MainWindowScreenshot, CompiledProgramsAreKeptBetweenRunsWhileThePreferenceIsOn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RunOnce(folder);
    QStringList astrFiles = ShaderCacheFiles(folder.path());
    ASSERT_EQ(astrFiles.size(), 1);
    QFile cache(astrFiles.front());
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    const QByteArray bytes = cache.readAll();
    cache.close();
    EXPECT_TRUE(bytes.startsWith("ArborvaneShaderCache"));
    // Programs, not just the empty list of a window that drew nothing.
    EXPECT_GT(bytes.size(), 1000);

    // The second run starts from the file and writes it again whole.
    RunOnce(folder);
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    EXPECT_GE(cache.size(), bytes.size());
    cache.close();

    {
        QSettings settings(folder.filePath(QStringLiteral("Arborvane/ArborvaneRudedov10.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("preferences/m_bCacheShadersToDisk"), false);
    }
    RunOnce(folder);
    EXPECT_TRUE(ShaderCacheFiles(folder.path()).isEmpty());
}
