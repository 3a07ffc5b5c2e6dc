/*
 * Times a recursive folder scan and a batch of image loads on files it generates in temporary
 * directories. Two functions with static storage build these files on their first call and return
 * the same object afterwards, so the cost falls before the timed loops. Both benchmarks hand over
 * the work, block in wait(), then check the outcome, and all three steps are timed.
 */
#include "assets/library/CDriveScanner.h"
#include "assets/library/CIconLoader.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <omp.h>

#include <memory>
#include <vector>

namespace
{

// 5,000 small model files in 200 folders of 25, made once per process.
const QString& LibraryTree()
{
    // Static, because QTemporaryDir deletes its directory when destroyed and the files must
    // outlast this call.
    static std::unique_ptr<QTemporaryDir> s_pDir;
    static QString s_strPath;
    if (!s_strPath.isEmpty())
        return s_strPath;
    s_pDir = std::make_unique<QTemporaryDir>();
    for (int nFolder = 0; nFolder < 200; ++nFolder)
    {
        const QString strFolder = s_pDir->filePath(QStringLiteral("folder%1").arg(nFolder));
        QDir().mkpath(strFolder);
        for (int nFile = 0; nFile < 25; ++nFile)
        {
            // 7919 and 5000 share no factor, so the 25 names in one folder all differ. Folder 0
            // starts with tree_0, tree_2919 and tree_838, so the files are not created in name
            // order.
            QFile file(strFolder + QStringLiteral("/tree_%1.avp").arg((nFile * 7919 + nFolder) % 5000));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(nFile * 10 + 1, 'x'));
        }
    }
    // Set only after the last file, since a non-empty path is what tells later calls that the tree
    // is built.
    s_strPath = s_pDir->path();
    return s_strPath;
}

// 100 side images of 1024 x 768 beside as many model files.
const std::vector<SIconRecord>& SideImageRequests()
{
    static std::unique_ptr<QTemporaryDir> s_pDir;
    static std::vector<SIconRecord> s_aRequests;
    if (!s_aRequests.empty())
        return s_aRequests;
    s_pDir = std::make_unique<QTemporaryDir>();
    QImage picture(1024, 768, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    for (int i = 0; i < 100; ++i)
    {
        const QString strModel = s_pDir->filePath(QStringLiteral("tree%1.avp").arg(i));
        // Opening for writing creates an empty model file, which the temporary QFile closes at the
        // end of the statement.
        QFile(strModel).open(QIODevice::WriteOnly);
        picture.save(s_pDir->filePath(QStringLiteral("Thumb_tree%1.jpg").arg(i)), "JPG", 90);
        s_aRequests.push_back({strModel, {}, nullptr, nullptr});
    }
    return s_aRequests;
}

} // namespace

// The whole tree listed recursively and sorted by name, as the thumbnails view asks for it.
void BM_LibraryScanFiveThousandFiles(benchmark::State& state)
{
    const QString& strTree = LibraryTree();
    CDriveScanner scanner;
    for (auto _ : state)
    {
        scanner.StartScan(strTree, QStringLiteral("Models (*.avp)"), QString(), true, int(state.range(0)));
        scanner.wait();
        if (scanner.GetFiles().size() != 5000)
            state.SkipWithError("not every file was listed");
    }
}
BENCHMARK(BM_LibraryScanFiveThousandFiles)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// A hundred side images read and brought to 512 pixels on the loader's thread and 8 OpenMP threads.
void BM_LibraryLoadHundredSideImages(benchmark::State& state)
{
    const std::vector<SIconRecord>& aRequests = SideImageRequests();
    omp_set_num_threads(int(state.range(0)));
    for (auto _ : state)
    {
        // A new loader for each iteration keeps results from carrying over, and puts its
        // construction and destruction into the measured time.
        CIconLoader loader;
        loader.RequestIcons(aRequests);
        loader.wait();
        for (SIconRecord& record : loader.TakeResults())
        {
            if (record.m_pImage == nullptr)
                state.SkipWithError("a side image did not load");
            record.Release();
        }
    }
}
BENCHMARK(BM_LibraryLoadHundredSideImages)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
