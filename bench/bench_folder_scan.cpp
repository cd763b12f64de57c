// Times ScanPath over a generated tree of 20,000 files in 2,000 folders, wait
// dialog included, next to `find` over the same tree.
//   QT_QPA_PLATFORM=offscreen bench_folder_scan

#include "bench_support.h"
#include "files/folder_scan.h"
#include "files/media_file_list.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFolders = 2000;
constexpr int kFilesPerFolder = 10;
constexpr int kRuns = 7;

// Lesson numbers run on across units, so folder 399 is unit1/lesson399. Of the ten files in each
// folder, 0, 3, 6 and 9 are wav, 1, 4 and 7 are mp3 and the other three txt: 14,000 of the 20,000
// files bear a media extension.
void MakeTree(const QString& root) {
    for (int f = 0; f < kFolders; ++f) {
        // Ten top-level units of 200 lessons each: a textbook collection.
        const QString folder = QStringLiteral("%1/unit%2/lesson%3").arg(root).arg(f / 200).arg(f);
        QDir().mkpath(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            const char* extension = i % 3 == 0 ? "wav" : i % 3 == 1 ? "mp3" : "txt";
            // Opening for writing creates the file, left empty; the temporary QFile closes it at
            // the end of the statement, so handles don't pile up.
            QFile(QStringLiteral("%1/track%2.%3").arg(folder).arg(i).arg(QLatin1String(extension)))
                .open(QIODevice::WriteOnly);
        }
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Removes the whole tree when main returns.
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/tree");
    MakeTree(root);

    MediaFileList list;
    list.Extensions() = {QStringLiteral("wav"), QStringLiteral("WAV"), QStringLiteral("mp3"),
                         QStringLiteral("MP3")};
    std::vector<double> scanMs, findMs;
    qsizetype found = 0;
    // The scan and its peer take turns, so a slow drift in the machine's load touches both
    // medians.
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        ScanPath(list, root, true, nullptr);
        scanMs.push_back(timer.nsecsElapsed() / 1e6);
        found = list.Files().size();

        // Restarted before the process exists, so the peer's time includes starting find and
        // waiting for its exit.
        timer.restart();
        QProcess find;
        // Discarded output spares the peer the cost of piping 20,000 paths back.
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
        find.waitForFinished();
        findMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    // The count is the last run's; the cast matches %lld whatever the width of qsizetype.
    std::printf("ScanPath: %lld media of %d files in %d folders, median %.1f ms over %d runs\n",
                static_cast<long long>(found), kFolders * kFilesPerFolder, kFolders, Median(scanMs),
                kRuns);
    std::printf("find -type f over the same tree: median %.1f ms\n", Median(findMs));
    return 0;
}
