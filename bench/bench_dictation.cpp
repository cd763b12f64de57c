// Times the dictation input of the main view at 1920 x 1000, sounds off:
// - a paste of 2000 characters, shown (goal: at most 300 ms);
// - one keystroke with 2000 characters typed, shown (goal: at most 5 ms);
// each against a peer in the same run: laying out and drawing the same text
// once with Qt's own text layout, the least any redraw of it must do;
// - in test mode, a right letter and a refused one, shown, with the practice
//   record kept (goal: at most 1.1 x the same keys with the record off), the
//   two taken in turns;
// - in test mode with the record kept, the key that finishes a sentence (its
//   attempt queued for the writer, its result told) against a key inside the
//   sentence (goal: at most 1.1 x).
//   QT_QPA_PLATFORM=offscreen bench_dictation

#include "answers/dictation_session.h"
#include "bench_support.h"
#include "ranges/range_list.h"
#include "record/record_keeper.h"
#include "record/record_store.h"
#include "sentences/sentence_selection.h"
#include "test_world.h"
#include "view/child_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 30;

// Words and line ends, as a learner's dictation looks.
QString SampleText(int length) {
    const QString words = QStringLiteral("It's five o'clock and the train is late again.\n");
    QString text;
    while (text.size() < length)
        text += words;
    return text.left(length);
}

double LayoutOnceMs(const QString& text, QImage& canvas) {
    QElapsedTimer timer;
    timer.start();
    QTextLayout layout(QString(text).replace(u'\n', QChar::LineSeparator),
                       QFont(QStringLiteral("Comic Sans MS"), 20, QFont::Bold));
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1860);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    QPainter painter(&canvas);
    layout.draw(&painter, QPointF(10, 10));
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TestWorld world;
    DictationSession session;
    CChildView view(session);
    view.resize(1920, 1000);
    view.show();
    view.setFocus();
    QApplication::processEvents();
    view.OnMediaOpened(60 * kMediaTimePerSecond, false, std::nullopt);
    session.OnMediaOpened(world.Path(QStringLiteral("none.fofk")));
    view.repaint();

    const QString text = SampleText(DictationSession::kLongestInput);
    QImage canvas(2400, 1600, QImage::Format_RGB32);
    std::vector<double> paste, keystroke, peer;
    QElapsedTimer timer;
    for (int round = 0; round < kRounds; ++round) {
        session.ClearInput();
        view.repaint();
        timer.start();
        session.PasteText(text);
        view.repaint();
        paste.push_back(timer.nsecsElapsed() / 1e6);

        session.EraseBack();
        view.repaint();
        timer.start();
        session.InputCharacter(u'A');
        view.repaint();
        keystroke.push_back(timer.nsecsElapsed() / 1e6);

        peer.push_back(LayoutOnceMs(text, canvas));
    }
    const double peerMs = Median(peer);
    std::printf("paste of 2000 characters, shown: %.2f ms (%.1f x one layout of the text)\n",
                Median(paste), Median(paste) / peerMs);
    std::printf("keystroke at 2000 characters, shown: %.2f ms (%.1f x one layout of the text)\n",
                Median(keystroke), Median(keystroke) / peerMs);
    std::printf("peer, one layout and drawing of 2000 characters: %.2f ms\n", peerMs);

    RangeList ranges;
    SentenceSelection sentences(ranges, session);
    RecordStore store(world.Path(QStringLiteral("record.sqlite")));
    if (store.Open() != RecordStore::Opening::Opened) std::fprintf(stderr, "no record\n");
    session.SetModelAnswer(text);
    std::vector<double> recordOff, recordOn;
    for (int round = 0; round < 4 * kRounds; ++round) {
        for (const bool recording : {false, true}) {
            std::optional<RecordKeeper> keeper;
            if (recording) {
                keeper.emplace(store, session, sentences);
                keeper->OnMediaOpened(world.Path(QStringLiteral("none.mp3")));
            }
            session.SetTestMode(true);
            view.repaint();
            timer.start();
            session.InputCharacter(u'I');
            view.repaint();
            session.InputCharacter(u'Q');
            view.repaint();
            (recording ? recordOn : recordOff).push_back(timer.nsecsElapsed() / 1e6 / 2);
        }
    }
    std::printf("test-mode keystroke, shown: %.3f ms with the record, %.3f ms without "
                "(%.2f x, goal: at most 1.1)\n",
                Median(recordOn), Median(recordOff), Median(recordOn) / Median(recordOff));

    RecordKeeper keeper(store, session, sentences);
    keeper.OnMediaOpened(world.Path(QStringLiteral("none.mp3")));
    std::vector<double> inside, finishing;
    const QString sentence = QStringLiteral("Hi there.");
    for (int round = 0; round < 4 * kRounds; ++round) {
        session.SetSentenceAnswer(round % 2 == 0 ? sentence : sentence + u' ');
        session.SetTestMode(true);
        for (const QChar letter : QStringLiteral("Hith"))
            session.InputCharacter(letter.unicode());
        view.repaint();
        for (const QChar letter : QStringLiteral("er")) {
            timer.start();
            session.InputCharacter(letter.unicode());
            view.repaint();
            inside.push_back(timer.nsecsElapsed() / 1e6);
        }
        timer.start();
        session.InputCharacter(u'e');
        view.repaint();
        finishing.push_back(timer.nsecsElapsed() / 1e6);
        store.WaitUntilWritten(1000);
    }
    std::printf("test-mode key that finishes a sentence: %.3f ms, a key inside it: %.3f ms "
                "(%.2f x, goal: at most 1.1)\n",
                Median(finishing), Median(inside), Median(finishing) / Median(inside));
    return 0;
}
