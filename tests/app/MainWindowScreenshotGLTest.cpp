#include <QImage>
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
