/*
 * Checks that application messages travel as Qt events with the timing callers depend on. A sent
 * message returns the receiver's result at once, even from another thread, where it runs on the
 * receiver's thread while the caller waits; a posted one arrives only when the event loop runs.
 * The receiver records count, thread and last wParam for the tests to read back.
 */
#include "base/messages.h"

#include <QThread>
#include <QtTest>

namespace {

// Answers WM_APP+36 with its play mode and counts the messages it handled.
class Receiver : public QObject {
  public:
    int handled = 0;
    QThread* handledOn = nullptr;
    WPARAM lastWParam = 0;

  protected:
    bool event(QEvent* event) override {
        AppMessageEvent* message = AppMessageEvent::From(event);
        if (!message) return QObject::event(event);
        ++handled;
        handledOn = QThread::currentThread();
        lastWParam = message->WParam();
        if (message->Message() == WM_APP_GET_PLAY_MODE) message->SetResult(2);
        if (message->Message() == WM_APP_CHECK_EXTENSION) {
            message->SetResult(PathOf(*message).endsWith(u".wav") ? 1 : 0);
        }
        return true;
    }
};

} // namespace

class TestMessages : public QObject {
    Q_OBJECT
  private slots:
    void numbersAreTheProtocolNumbers() {
        QCOMPARE(int(WM_APP_FILE_VOLUME), 0x8017);
        QCOMPARE(int(WM_APP_CHECK_EXTENSION), 0x801C);
        QCOMPARE(int(WM_APP_RANGE_LIST_MENU), 0x8026);
    }

    void sentMessageReturnsItsResultAtOnce() {
        Receiver receiver;
        QCOMPARE(SendAppMessage(&receiver, WM_APP_GET_PLAY_MODE), LRESULT(2));
        QCOMPARE(receiver.handled, 1);
    }

    void postedMessageArrivesLater() {
        Receiver receiver;
        PostAppMessage(&receiver, WM_APP_SCAN_DONE);
        // Posted second, so lastWParam ends as 33013 only if the two events arrive in posting
        // order.
        PostAppCommand(&receiver, 33013);
        QCOMPARE(receiver.handled, 0);
        QTRY_COMPARE(receiver.handled, 2);
        QCOMPARE(receiver.lastWParam, WPARAM(33013));
    }

    void otherEventsAreNotMessages() {
        QEvent plain(QEvent::User);
        QVERIFY(!AppMessageEvent::From(&plain));
    }

    void sendFromAnotherThreadRunsOnTheReceiversThreadAndWaits() {
        Receiver receiver;
        // -1 is neither expected answer, so a send that brought back nothing would show.
        LRESULT wavResult = -1, mp3Result = -1;
        QThread* worker = QThread::create([&] {
            const QString wav = QStringLiteral("/a/b.wav"), mp3 = QStringLiteral("/a/b.mp3");
            wavResult = SendPath(&receiver, WM_APP_CHECK_EXTENSION, wav);
            mp3Result = SendPath(&receiver, WM_APP_CHECK_EXTENSION, mp3);
            PostAppMessage(&receiver, WM_APP_SCAN_DONE);
        });
        worker->start();
        // Keeps this thread's event loop turning: the worker blocks in SendPath until the receiver
        // answers here, so waiting for the worker first would deadlock. Two sends and one post
        // make 3.
        QTRY_COMPARE(receiver.handled, 3);
        worker->wait();
        delete worker;
        QCOMPARE(wavResult, LRESULT(1));
        QCOMPARE(mp3Result, LRESULT(0));
        QCOMPARE(receiver.handledOn, QThread::currentThread());
    }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "test_messages.moc"
