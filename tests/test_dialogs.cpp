/*
 * Drives the text entry, extension entry and version dialogs with simulated keys and mouse clicks,
 * and checks their captions, texts, results and the messages they ask for. The tests work in three
 * steps: the refusal functions alone, then dialogs shown without blocking on the test's own stack,
 * then the blocking Ask and Show functions. With no handler installed those functions return only
 * once their dialog closes, so a timer that acts inside the modal loop has to be armed before the
 * call. One TestWorld serves the whole run and collects message requests, which are drained after
 * every test row.
 */
#include "dialogs/add_kaku_dlg.h"
#include "dialogs/one_str_dlg.h"
#include "dialogs/ver_dlg.h"
#include "test_world.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Searches the whole child tree and returns the first line edit found, or null if there is none.
// The callers use the result unchecked, so a dialog that gains a second edit box needs a more
// exact lookup here.
QLineEdit* EditOf(QWidget* dialog) {
    return dialog->findChild<QLineEdit*>();
}

// The caption is compared exactly, so an ampersand added for a shortcut key or a reworded button
// gives null.
QPushButton* ButtonOf(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// Runs `act` on the next modal dialog once it is up and active, from inside
// its own event loop. A dialog that `act` leaves open is cancelled, so a
// failed check never leaves the test waiting on it.
void WhenModalShows(std::function<void(QDialog*)> act) {
    // On the heap and without a parent because it has to outlive this function: the caller enters
    // the modal loop only after this returns, and the first useful tick comes from inside that
    // loop.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The cast also gives null for a modal widget that is not a QDialog. Until a dialog is
        // both modal and active the timer just ticks again 10 ms later, since keys sent earlier
        // could arrive before the edit box has the focus.
        if (!dialog || !dialog->isActiveWindow()) return;
        // Stopped before `act` runs, because the simulated keys process events and another tick
        // would run `act` a second time. Deletion is deferred since this lambda belongs to the
        // timer's connection and is still executing.
        timer->stop();
        timer->deleteLater();
        act(dialog);
        // Skipped when `act` has closed the dialog itself: a second reject would overwrite an
        // Accepted result with Rejected.
        if (dialog->isVisible()) dialog->reject();
    });
    timer->start();
}

// A window the learner works in: its edit box has the keyboard focus.
struct OwnerWindow {
    // Declared before `edit`, whose initialiser takes its address. The window is the parent of the
    // edit box and deletes it, so `edit` needs no cleanup of its own.
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);

    OwnerWindow() {
        (new QVBoxLayout(&window))->addWidget(edit);
        window.show();
        window.activateWindow();
        // While the window is still inactive this only marks the edit box as the one to receive
        // the focus. The real focus follows the activation, which is why the tests wait for the
        // window before they open a dialog.
        edit->setFocus();
    }

    // The window manager hands the activation back to the owner when a dialog
    // closes (the offscreen platform has none, so the test does it); the keys
    // must then go where they were before the dialog.
    bool KeysCameBack() {
        window.activateWindow();
        // Waiting comes first, as focus means nothing in an inactive window. `focusWidget` tells
        // which child the window remembers, `hasFocus` whether the application really sends it the
        // keys; both must agree.
        return QTest::qWaitForWindowActive(&window) && window.focusWidget() == edit &&
               edit->hasFocus();
    }
};

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;

    // Shows a dialog as the callers do and waits until it takes the keys.
    static bool ShowAndActivate(QDialog& dialog) {
        // `show` rather than `exec`, so that control comes back and the test can send keys itself,
        // then read `result()` and `Text()` from the dialog on its stack.
        dialog.show();
        return QTest::qWaitForWindowActive(&dialog);
    }

  private slots:
    void initTestCase() { m_world = std::make_unique<TestWorld>(); }
    // Runs after every data row, also after a failed one, so that a leftover message is not
    // counted by the next row's check on the number of messages.
    void cleanup() { m_world->TakeMessages(); }

    void displayNameRefusal_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        // The refused word is exactly the four ASCII letters, in whatever case. Nothing is trimmed
        // or folded to half width, so one extra space or digit is enough to get a name through,
        // and an empty name passes too.
        QTest::newRow("lower case") << "none" << true;
        QTest::newRow("capitalised") << "None" << true;
        QTest::newRow("upper case") << "NONE" << true;
        QTest::newRow("mixed") << "nOnE" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leading space") << " none" << false;
        QTest::newRow("trailing space") << "none " << false;
        QTest::newRow("followed by a digit") << "none1" << false;
        QTest::newRow("shorter") << "non" << false;
        QTest::newRow("full-width letters") << "ＮＯＮＥ" << false;
        QTest::newRow("ordinary name") << "01 : 23 - 02 : 05" << false;
    }
    void displayNameRefusal() {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        // The refusal carries the message to show; no value means that the name is accepted.
        const std::optional<QString> refusal = RefusalOfDisplayName(name);
        QCOMPARE(refusal.has_value(), refused);
        if (refused) QCOMPARE(*refusal, QStringLiteral("None を指定することはできません"));
    }

    void extensionRefusal_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty") << "" << true;
        // Only a length of zero counts as empty. The space is not trimmed away, so it passes as an
        // extension.
        QTest::newRow("a single space") << " " << false;
        QTest::newRow("with its dot") << ".mp3" << false;
        QTest::newRow("upper case") << "MP3" << false;
    }
    void extensionRefusal() {
        QFETCH(QString, extension);
        QFETCH(bool, refused);
        const std::optional<QString> refusal = RefusalOfExtension(extension);
        QCOMPARE(refusal.has_value(), refused);
        if (refused) QCOMPARE(*refusal, QStringLiteral("入力されていません"));
    }

    // The learner types over the selected starting text, or edits it, and presses Enter.
    void textEntryTakesWhatWasTyped_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");
        const QString long127(127, u'a');
        QTest::newRow("typing replaces the start") << "01 : 23 - 02 : 05"
                                                   << "Intro"
                                                   << "Intro";
        // `keyClicks` sends the backspace character as the Backspace key. The whole start is
        // selected, so one press empties the box, and an empty display name is accepted.
        QTest::newRow("an empty name") << "lesson1"
                                       << "\b"
                                       << "";
        // No key is sent for this row, so Enter takes the starting text as it stands.
        QTest::newRow("the start unchanged") << "lesson1"
                                             << ""
                                             << "lesson1";
        QTest::newRow("none with a leading space") << "x"
                                                   << " none"
                                                   << " none";
        QTest::newRow("none followed by a digit") << "x"
                                                  << "None2"
                                                  << "None2";
        QTest::newRow("127 characters") << "x" << long127 << long127;
        // Of 127 times a followed by b, the b is dropped and the rest stays.
        QTest::newRow("the 128th cannot be typed") << "x" << long127 + u'b' << long127;
        // The limit also applies to text set by the program: 130 characters go in and 127 come out
        // although nothing was typed.
        QTest::newRow("a longer start is cut") << QString(130, u'c') << "" << QString(127, u'c');
    }
    void textEntryTakesWhatWasTyped() {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        COneStrDlg dialog;
        dialog.SetCaption(QStringLiteral("表示名の指定"));
        dialog.SetText(start);
        dialog.SetSelectAll(true);
        QVERIFY(ShowAndActivate(dialog));
        QLineEdit* edit = EditOf(&dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("表示名の指定"));
        QVERIFY(edit->hasFocus());
        // The selection has to cover the whole start after the cut, or the first key would leave
        // part of the old text behind.
        QCOMPARE(edit->selectedText(), start.left(kDisplayNameMaxLength));

        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.Text(), taken);
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    void textEntryRefusesNone_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("lower case") << "none";
        QTest::newRow("capitalised") << "None";
        QTest::newRow("upper case") << "NONE";
        QTest::newRow("mixed") << "nONe";
    }
    void textEntryRefusesNone() {
        QFETCH(QString, typed);
        COneStrDlg dialog;
        dialog.SetCaption(QStringLiteral("表示名の変更"));
        dialog.SetText(QStringLiteral("old name"));
        dialog.SetSelectAll(true);
        QVERIFY(ShowAndActivate(dialog));
        QLineEdit* edit = EditOf(&dialog);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);

        const QList<MessageRequest> messages = m_world->TakeMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("None を指定することはできません"));
        QCOMPARE(messages[0].caption, QStringLiteral("err"));
        QCOMPARE(messages[0].buttons, MessageButtons::Ok);
        // This message is asked for without an owner, whereas the extension dialog names itself as
        // the owner of its message.
        QCOMPARE(messages[0].owner, nullptr);
        // Still open with the refused name selected, so the next word replaces it.
        QVERIFY(dialog.isVisible());
        // The focus may come back only after pending events have been handled, so this polls
        // instead of checking once.
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->selectedText(), typed);
        // `Text()` follows the edit box only on acceptance; after a refusal it still gives the
        // starting text.
        QCOMPARE(dialog.Text(), QStringLiteral("old name"));

        QTest::keyClicks(edit, QStringLiteral("Intro"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Text(), QStringLiteral("Intro"));
    }

    void textEntryCancelKeepsTheText_data() {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Esc") << false;
        QTest::newRow("キャンセル") << true;
    }
    void textEntryCancelKeepsTheText() {
        QFETCH(bool, byButton);
        COneStrDlg dialog;
        dialog.SetText(QStringLiteral("lesson1"));
        dialog.SetSelectAll(true);
        QVERIFY(ShowAndActivate(dialog));
        // OK would refuse this word. That no message is recorded below shows that cancelling skips
        // the check.
        QTest::keyClicks(EditOf(&dialog), QStringLiteral("none"));
        if (byButton) {
            QPushButton* cancel = ButtonOf(&dialog, QStringLiteral("キャンセル"));
            QVERIFY(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
        } else {
            QTest::keyClick(EditOf(&dialog), Qt::Key_Escape);
        }
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Rejected is also the result a dialog starts with, so it is this check that proves the
        // dialog was closed.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.Text(), QStringLiteral("lesson1"));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    void extensionEntryTakesTheTextAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");
        QTest::newRow("plain") << "flac"
                               << "flac";
        QTest::newRow("dot and case kept") << ".Mp3"
                                           << ".Mp3";
        QTest::newRow("a single space") << " "
                                        << " ";
        QTest::newRow("16 characters") << QString(16, u'x') << QString(16, u'x');
        // 17 times y leaves 16 in the box; the surplus key is dropped without a message.
        QTest::newRow("the 17th cannot be typed") << QString(17, u'y') << QString(16, u'y');
    }
    void extensionEntryTakesTheTextAsTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        CAddKakuDlg dialog;
        QVERIFY(ShowAndActivate(dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("拡張子の新規登録"));
        QCOMPARE(dialog.findChild<QLabel*>()->text(),
                 QStringLiteral("有効にする拡張子を入力してください"));
        QLineEdit* edit = EditOf(&dialog);
        QVERIFY(edit->text().isEmpty());
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, typed);
        QTest::mouseClick(ButtonOf(&dialog, QStringLiteral("OK")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Text(), taken);
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    void extensionEntryRefusesAnEmptyText() {
        CAddKakuDlg dialog;
        QVERIFY(ShowAndActivate(dialog));
        QLineEdit* edit = EditOf(&dialog);
        QPushButton* ok = ButtonOf(&dialog, QStringLiteral("OK"));
        QTest::mouseClick(ok, Qt::LeftButton);

        const QList<MessageRequest> messages = m_world->TakeMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("入力されていません"));
        QCOMPARE(messages[0].caption, QStringLiteral("err"));
        QCOMPARE(messages[0].buttons, MessageButtons::Ok);
        QCOMPARE(messages[0].owner, &dialog);
        QVERIFY(dialog.isVisible());
        QTRY_VERIFY(edit->hasFocus());

        // The refusal must leave the dialog usable: the same object now takes a text and closes
        // with Enter.
        QTest::keyClicks(edit, QStringLiteral("ogg"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Text(), QStringLiteral("ogg"));
    }

    // Without an answerer the real dialogs come up modally over their owner,
    // and the keys go back to where they were once they close.
    void askTextShowsTheDialogOverItsOwner_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << int(Qt::Key_Return) << true;
        QTest::newRow("Cancel") << int(Qt::Key_Escape) << false;
    }
    void askTextShowsTheDialogOverItsOwner() {
        QFETCH(int, key);
        QFETCH(bool, ok);
        OwnerWindow owner;
        QVERIFY(QTest::qWaitForWindowActive(&owner.window));
        QTRY_VERIFY(owner.edit->hasFocus());

        QString title;
        QString selected;
        QWidget* parent = nullptr;
        // Capturing locals by reference works because AskText blocks until the dialog is closed.
        // Title, selection and parent are copied out here, while the dialog is known to exist.
        WhenModalShows([&](QDialog* dialog) {
            title = dialog->windowTitle();
            selected = EditOf(dialog)->selectedText();
            parent = dialog->parentWidget();
            // Sent to whatever has the focus, not to the edit box looked up by type, so the test
            // also proves that the dialog opens ready for typing. The Cancel row types the word as
            // well, and it must still be thrown away.
            QTest::keyClicks(dialog->focusWidget(), QStringLiteral("Intro"));
            QTest::keyClick(dialog->focusWidget(), Qt::Key(key));
        });
        const std::optional<QString> entered =
            AskText(&owner.window, QStringLiteral("表示名の変更"), QStringLiteral("lesson1"));
        QCOMPARE(title, QStringLiteral("表示名の変更"));
        QCOMPARE(selected, QStringLiteral("lesson1"));
        QCOMPARE(parent, &owner.window);
        QCOMPARE(entered, ok ? std::optional<QString>(QStringLiteral("Intro")) : std::nullopt);
        QVERIFY(owner.KeysCameBack());
    }

    void askNewExtensionShowsTheDialog() {
        OwnerWindow owner;
        QVERIFY(QTest::qWaitForWindowActive(&owner.window));
        WhenModalShows([](QDialog* dialog) {
            QTest::keyClicks(dialog->focusWidget(), QStringLiteral(".m4a"));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(AskNewExtension(&owner.window), std::optional<QString>(QStringLiteral(".m4a")));

        // Each arming serves one dialog, as the timer deletes itself after acting, so the second
        // call needs its own.
        WhenModalShows([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QVERIFY(!AskNewExtension(&owner.window).has_value());
        QVERIFY(owner.KeysCameBack());
    }

    void versionDialogShowsThePictureUntilOk() {
        OwnerWindow owner;
        QVERIFY(QTest::qWaitForWindowActive(&owner.window));
        QString title;
        QImage picture;
        QPoint picturePlace;
        bool closedByOk = false;
        WhenModalShows([&](QDialog* dialog) {
            title = dialog->windowTitle();
            const auto* label = dialog->findChild<QLabel*>();
            picture = label->pixmap().toImage();
            picturePlace = label->pos();
            QTest::keyClick(dialog, Qt::Key_Return);
            // Read inside the dialog's own loop. If Return did not close the dialog, this stays
            // false and the helper rejects the dialog afterwards, so the test fails instead of
            // hanging.
            closedByOk = !dialog->isVisible() && dialog->result() == QDialog::Accepted;
        });
        ShowVersionDialog(&owner.window);
        QCOMPARE(title, QStringLiteral("バージョン情報"));
        QCOMPARE(picture.size(), QSize(434, 258));
        QVERIFY(!picture.hasAlphaChannel());
        // (13, 9) dialog units of the 8-point dialog font.
        QCOMPARE(picturePlace, QPoint(20, 15));
        QVERIFY(closedByOk);
        QVERIFY(owner.KeysCameBack());
    }

    // An installed answerer is asked instead of any window, with what the caller gave.
    void installedAnswerersReplaceTheDialogs() {
        // Never shown, so that the check at the end can demand that no top-level widget at all is
        // visible.
        QWidget owner;
        TextEntryRequest asked;
        // Setting a handler returns the one that was in place, which is kept to be put back at the
        // end.
        const TextEntryHandler previousText = SetTextEntryHandler([&](const TextEntryRequest& r) {
            asked = r;
            return std::optional<QString>(QStringLiteral("answered"));
        });
        QWidget* extensionOwner = nullptr;
        const ExtensionEntryHandler previousExtension = SetExtensionEntryHandler([&](QWidget* o) {
            extensionOwner = o;
            return std::optional<QString>(QStringLiteral("opus"));
        });
        QWidget* versionOwner = nullptr;
        const VersionDialogHandler previousVersion =
            SetVersionDialogHandler([&](QWidget* o) { versionOwner = o; });

        QCOMPARE(AskText(&owner, QStringLiteral("表示名の指定"), QStringLiteral("track1.wav")),
                 std::optional<QString>(QStringLiteral("answered")));
        QCOMPARE(asked.owner, &owner);
        QCOMPARE(asked.caption, QStringLiteral("表示名の指定"));
        QCOMPARE(asked.text, QStringLiteral("track1.wav"));
        QCOMPARE(AskNewExtension(&owner), std::optional<QString>(QStringLiteral("opus")));
        QCOMPARE(extensionOwner, &owner);
        ShowVersionDialog(&owner);
        QCOMPARE(versionOwner, &owner);
        const QWidgetList windows = QApplication::topLevelWidgets();
        QVERIFY(std::none_of(windows.begin(), windows.end(),
                             [](const QWidget* w) { return w->isVisible(); }));

        // The installed lambdas refer to locals of this function, so the earlier handlers have to
        // be back before it returns.
        SetTextEntryHandler(previousText);
        SetExtensionEntryHandler(previousExtension);
        SetVersionDialogHandler(previousVersion);
    }
};

// Creates the QApplication that widgets need and runs the slots. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
