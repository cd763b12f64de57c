// Times what a change of medium costs the user-interface thread in keeping
// where the medium was left, with 1000 media kept, each with 2000 typed
// characters (goal: at most 2 ms), side by side with writing one such line
// to the disk on the spot (append and fdatasync), and with the whole store
// written as it was before each change went to the log.
//   bench_resume

#include "bench_support.h"
#include "drill/resume_points.h"
#include "platform/utf16_text_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kRounds = 200;

double AppendOneLineMs(const QString& path, const QByteArray& line) {
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0) return NAN;
    const bool written = ::write(fd, line.constData(), line.size()) == line.size();
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    return written && synced ? timer.nsecsElapsed() / 1e6 : NAN;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QString store = folder.filePath(QStringLiteral("resume.json"));
    QStringList media;
    QDir().mkpath(folder.filePath(QStringLiteral("media")));
    for (int i = 0; i < ResumePoints::kMostMedia; ++i) {
        media.append(folder.filePath(QStringLiteral("media/%1.mp3").arg(i)));
        WriteWholeFile(media.last(), QByteArray(100, 'm'));
    }
    const QString typed(2000, u'x');
    {
        ResumePoints filling(store);
        for (const QString& medium : media)
            filling.Keep(medium, {QStringLiteral("003 Hello"), 1, 2, 3, typed, false});
        filling.Save();
    }

    ResumePoints points(store);
    std::vector<double> change, oneLine, wholeStore;
    QElapsedTimer timer;
    const QByteArray line = QByteArray(2200, 'x') + '\n';
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        points.Keep(media[round % media.size()], {QString(), 0, 0, round, typed, true});
        change.push_back(timer.nsecsElapsed() / 1e6);
        points.WaitUntilWritten(10000);
        oneLine.push_back(AppendOneLineMs(folder.filePath(QStringLiteral("peer.log")), line));
        if (round % 20 == 0) {
            timer.start();
            points.Save();
            wholeStore.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    std::printf("change of medium, on the user-interface thread: %.3f ms (max %.3f; goal: at "
                "most 2 ms)\n",
                Median(change), Max(change));
    std::printf("peer, one line appended and synced on the spot: %.3f ms (%.2f x the change)\n",
                Median(oneLine), Median(oneLine) / Median(change));
    std::printf("the whole store written, as every change once did: %.2f ms\n", Median(wholeStore));
    return 0;
}
