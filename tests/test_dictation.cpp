/*
 * Tests dictation practice, in which the learner types what was heard and, in test mode, has each
 * character checked against a model answer. Most tests take one path: write an answer file, open
 * it as a medium, switch test mode on, feed in characters, then compare the typed text, the shown
 * text and the sounds. The rest cover plain functions for the check, the keyboard mapping and the
 * scroll offset, and the commands that save, edit and paste, which report through message
 * requests. World and session are made anew for every row, so nothing carries over between rows.
 */
#include "answers/answer_check.h"
#include "answers/dictation_commands.h"
#include "answers/dictation_session.h"
#include "answers/model_answer_commands.h"
#include "platform/settings_store.h"
#include "test_world.h"
#include "view/input_scroll.h"
#include "view/virtual_key.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QtTest>

// These types appear as test data columns, which needs them known to the meta type system. The
// macro has to stand at global scope.
Q_DECLARE_METATYPE(Verdict)
Q_DECLARE_METATYPE(std::optional<EffectSound>)

namespace {

// Typed as optionals, not as bare sounds, because QCOMPARE wants the same type on both sides and
// the session's calls return optionals.
const std::optional<EffectSound> kLetter = EffectSound::Letter;
const std::optional<EffectSound> kOther = EffectSound::Other;
const std::optional<EffectSound> kMiss = EffectSound::Miss;
// No sound at all: the key was let go or had nothing to act on. A miss, by contrast, is heard.
const std::optional<EffectSound> kSilent = std::nullopt;

// A key as the layout delivers it: Qt's key, the modifiers and the text.
struct KeyPress {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    QString text;
    // Last and with a default, so that the rows without Caps Lock can leave it out.
    bool capsLock = false;
};

} // namespace

// Placed after the anonymous namespace is closed, since KeyPress must be complete and the macro
// must not be inside a namespace.
Q_DECLARE_METATYPE(KeyPress)
Q_DECLARE_METATYPE(QList<MessageAnswer>)

class TestDictation : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<DictationSession> m_session;
    // The sounds in the order they were played, as reported by the effect player. The tests check
    // them besides the returned sound, which shows only one call's outcome.
    QList<EffectSound> m_sounds;

    QString AnswerPath() const { return m_world->Path(QStringLiteral("lesson/track.fofk")); }
    // Opens a medium whose model answer is `answer` (none: no file).
    void Open(const std::optional<QString>& answer) {
        QDir().mkpath(m_world->Path(QStringLiteral("lesson")));
        // Removes the file of an earlier Open in the same test; otherwise opening without an
        // answer would find the old one.
        QFile::remove(AnswerPath());
        // An empty string still writes a file, so it stands for an empty model answer, which is
        // not the same as none.
        if (answer) WriteBytes(AnswerPath(), Utf16WithBom(*answer));
        m_session->OnMediaOpened(AnswerPath());
        // Cleared last, so that a test sees only the sounds made after the opening.
        m_sounds.clear();
    }
    // Types letters as letter keys (capitals, lower case by the keys) and
    // everything else as it is.
    void Type(const QString& keys) {
        for (const QChar c : keys) {
            // A letter key is passed as its capital plus a case: a becomes A with Lower, A stays A
            // with AsIs. The limit of 128 keeps kana and accented letters out of this and passes
            // them on unchanged.
            if (c.isLetter() && c.unicode() < 128) {
                m_session->InputCharacter(c.toUpper().unicode(),
                                          c.isLower() ? KeyCase::Lower : KeyCase::AsIs);
            } else {
                m_session->InputCharacter(c.unicode());
            }
        }
    }

  private slots:
    void init() {
        m_world = std::make_unique<TestWorld>();
        m_session = std::make_unique<DictationSession>();
        m_session->SetEffectPlayer([this](EffectSound sound) { m_sounds.append(sound); });
        m_sounds.clear();
    }
    void cleanup() {
        // The session goes first, while the world it was made in still exists.
        m_session.reset();
        m_world.reset();
    }

    void theCheckOfOneCharacter_data() {
        QTest::addColumn<QString>("answer");
        // The caret is the index of the answer's next expected character. For "It" that is 0 or 1,
        // and 2 lies past the end.
        QTest::addColumn<int>("caret");
        QTest::addColumn<QChar>("typed");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<QChar>("stored");
        QTest::newRow("capital letter key, capital expected")
            << "It" << 0 << QChar('I') << Verdict::Accepted << QChar('I');
        QTest::newRow("letter key takes the answer's lower case")
            << "It" << 1 << QChar('T') << Verdict::Accepted << QChar('t');
        QTest::newRow("wrong letter") << "It" << 1 << QChar('X') << Verdict::Miss << QChar();
        QTest::newRow("pasted lower case must match exactly")
            << "It" << 0 << QChar('i') << Verdict::Miss << QChar();
        QTest::newRow("wrong space is ignored")
            << "It" << 1 << QChar(' ') << Verdict::Ignored << QChar();
        QTest::newRow("digit matches")
            << "5 o" << 0 << QChar('5') << Verdict::Accepted << QChar('5');
        QTest::newRow("full-width is not ASCII")
            << "Ａ" << 0 << QChar('A') << Verdict::Miss << QChar();
        QTest::newRow("kana compared as it is")
            << "あ" << 0 << QChar(u'あ') << Verdict::Accepted << QChar(u'あ');
        // With nothing left to match, a character is still judged by its kind: the letter misses
        // and the space is let go.
        QTest::newRow("past the end a letter misses")
            << "It" << 2 << QChar('I') << Verdict::Miss << QChar();
        QTest::newRow("past the end a space is ignored")
            << "It" << 2 << QChar(' ') << Verdict::Ignored << QChar();
    }
    void theCheckOfOneCharacter() {
        QFETCH(QString, answer);
        QFETCH(int, caret);
        QFETCH(QChar, typed);
        QFETCH(Verdict, verdict);
        QFETCH(QChar, stored);
        const CheckedCharacter checked = CheckCharacter(typed.unicode(), answer, caret);
        QCOMPARE(checked.verdict, verdict);
        // The stored character has a meaning only on acceptance, so the other rows leave their
        // column null.
        if (verdict == Verdict::Accepted) QCOMPARE(QChar(checked.stored), stored);
    }

    void testModeWalksThroughTheAnswer() {
        Open(QStringLiteral("It's 5 o'clock."));
        m_session->SetTestMode(true);
        // The shown text is the typed text with an underscore at the caret, so an empty input
        // shows the underscore alone.
        QCOMPARE(m_session->Shown(), QStringLiteral("_"));
        QCOMPARE(m_session->InputCharacter(u'I'), kLetter);
        QCOMPARE(m_session->Typed(), QStringLiteral("I"));
        // After the accepted t the session fills in what needs no letter key, here the apostrophe,
        // and stops before the s.
        m_session->InputCharacter(u'T', KeyCase::Lower); // the keys' case does not count
        QCOMPARE(m_session->Typed(), QStringLiteral("It'"));
        m_session->InputCharacter(u'S');
        // One key brings four characters: the s, then the space, the digit and the next space, up
        // to the o that has to be typed.
        QCOMPARE(m_session->Typed(), QStringLiteral("It's 5 "));
        m_sounds.clear();
        QCOMPARE(m_session->InputCharacter(u'X'), kMiss);
        QCOMPARE(m_session->InputCharacter(u' '), kSilent);
        // Only the wrong letter was heard. The space left neither a sound nor a change in the
        // text.
        QCOMPARE(m_sounds, QList<EffectSound>{EffectSound::Miss});
        QCOMPARE(m_session->Typed(), QStringLiteral("It's 5 "));
        // A hint gives the next character without a sound, and filling in carries on after it: o,
        // then the apostrophe.
        QCOMPARE(m_session->GiveHint(), kSilent);
        QCOMPARE(m_session->Typed(), QStringLiteral("It's 5 o'"));
        // Looping over a string literal also visits its terminating NUL, which the condition below
        // keeps from being typed as a key.
        for (const char16_t key : u"CLOCK")
            if (key) m_session->InputCharacter(key);
        QCOMPARE(m_session->Typed(), QStringLiteral("It's 5 o'clock."));
        QCOMPARE(m_session->InputCharacter(u'A'), kMiss);
        // At the end of the answer there is nothing left to give away, so a hint counts as a miss
        // and the text stays.
        QCOMPARE(m_session->GiveHint(), kMiss);
        QCOMPARE(m_session->Typed(), QStringLiteral("It's 5 o'clock."));
    }

    // With "nonletterok" a wrong key other than a letter is let go like a wrong space.
    void wrongNonLettersCanBeLetGo_data() {
        QTest::addColumn<QChar>("typed");
        QTest::addColumn<Verdict>("verdict");
        QTest::newRow("comma") << QChar(',') << Verdict::Ignored;
        QTest::newRow("digit") << QChar('7') << Verdict::Ignored;
        QTest::newRow("apostrophe") << QChar('\'') << Verdict::Ignored;
        QTest::newRow("wrong letter") << QChar('X') << Verdict::Miss;
        QTest::newRow("right letter") << QChar('I') << Verdict::Accepted;
        // The setting does not reach this far: kana still misses where the comma, the digit and
        // the apostrophe are let go.
        QTest::newRow("pasted kana") << QChar(u'あ') << Verdict::Miss;
    }
    void wrongNonLettersCanBeLetGo() {
        QFETCH(QChar, typed);
        QFETCH(Verdict, verdict);
        // Checks the rule in the plain function first; the session below has to reach the same
        // verdict through the stored setting.
        QCOMPARE(CheckCharacter(typed.unicode(), u"It", 0, WrongNonLetter::Ignored).verdict,
                 verdict);
        // Written before LoadSettings, which is the call that brings the value into the session.
        WriteSetting(Setting::kNonLetterNoMiss, 1);
        m_session->LoadSettings();
        Open(QStringLiteral("It"));
        m_session->SetTestMode(true);
        const std::optional<EffectSound> sound = m_session->InputCharacter(typed.unicode());
        QCOMPARE(sound, verdict == Verdict::Ignored ? kSilent
                        : verdict == Verdict::Miss  ? kMiss
                                                    : kLetter);
    }

    // After the last letter, keys other than letters are let go until the next
    // letter key; the finished sentence stays shown while the next one begins,
    // until it is heard or typed.
    void theMomentAfterTheLastLetter() {
        Open(QStringLiteral("model"));
        QSignalSpy onward(m_session.get(), &DictationSession::LetterAfterFinish);
        // The sentence takes the place of the whole medium's answer as the text to type; "model"
        // only serves to have a medium open.
        m_session->SetSentenceAnswer(QStringLiteral("I see it."));
        m_session->SetTestMode(true);
        Type(QStringLiteral("iseeit"));
        QCOMPARE(m_session->Typed(), QStringLiteral("I see it."));
        m_sounds.clear();
        Type(QStringLiteral(".?\"!"));
        QVERIFY(m_sounds.isEmpty());
        QCOMPARE(m_session->Typed(), QStringLiteral("I see it."));

        m_session->SetSentenceAnswer(QStringLiteral("\"Thank you.\""));
        // Typed and shown text part here: the next sentence has begun with its quotation mark
        // filled in, while the display still holds the finished one.
        QCOMPARE(m_session->Typed(), QStringLiteral("\""));
        QCOMPARE(m_session->Shown(), QStringLiteral("I see it."));
        Type(QStringLiteral("."));
        QCOMPARE(m_session->Shown(), QStringLiteral("I see it."));
        m_session->OnNextSentenceHeard();
        QCOMPARE(m_session->Shown(), QStringLiteral("\"_"));
        // Hearing the sentence changed the display but did not end the moment, so the comma is
        // still let go in silence.
        Type(QStringLiteral(","));
        QVERIFY(m_sounds.isEmpty());
        QCOMPARE(onward.size(), 0);

        // The letter ends the moment: the signal goes out once, and the same key is then checked
        // against the new sentence, so it is not lost.
        Type(QStringLiteral("t"));
        QCOMPARE(onward.size(), 1);
        QCOMPARE(m_session->Typed(), QStringLiteral("\"T"));
        QCOMPARE(m_session->InputCharacter(u'.'), kMiss); // the moment is over
    }

    // A letter in the moment goes on at once: it is the next sentence's first.
    void aLetterAfterTheLastOneBeginsTheNextSentence() {
        Open(QStringLiteral("model"));
        m_session->SetSentenceAnswer(QStringLiteral("Go."));
        m_session->SetTestMode(true);
        // The slot runs directly inside the emission, so the new sentence is in place before the
        // letter is checked. The n is therefore matched against "Now!" and not against the
        // finished "Go.".
        connect(m_session.get(), &DictationSession::LetterAfterFinish, this,
                [this] { m_session->SetSentenceAnswer(QStringLiteral("Now!")); });
        Type(QStringLiteral("go.n"));
        QCOMPARE(m_session->Typed(), QStringLiteral("N"));
        QCOMPARE(m_session->Shown(), QStringLiteral("N_"));
    }

    // Test mode brought back with the input as it was left: what still begins
    // the answer is kept, up to its last letter, and filled in again after it.
    void testModeResumesWithWhatStillMatches_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("kept");
        QTest::newRow("as it was") << "It's 5 o'clock."
                                   << "It's 5 "
                                   << "It's 5 ";
        // The two texts agree on "It's " and part at 5 against s, so those five characters are
        // what remains.
        QTest::newRow("the answer changed after the left part") << "It's six o'clock."
                                                                << "It's 5 "
                                                                << "It's ";
        QTest::newRow("nothing matches") << "Bye."
                                         << "Hello"
                                         << "";
        // The letters inside a region are not ones the learner types. The half region is therefore
        // not kept as it was cut but comes back whole, with the space after it.
        QTest::newRow("cut inside a fill region") << "Tom said @(laughs)@ yes"
                                                  << "Tom said @(lau"
                                                  << "Tom said @(laughs)@ ";
        QTest::newRow("finished") << "Hi."
                                  << "Hi."
                                  << "Hi.";
        // Nothing is left to keep, but the opening quotation mark is filled in as on any start.
        QTest::newRow("nothing typed") << "\"Hi\""
                                       << ""
                                       << "\"";
    }
    void testModeResumesWithWhatStillMatches() {
        QFETCH(QString, answer);
        QFETCH(QString, left);
        QFETCH(QString, kept);
        Open(answer);
        QVERIFY(!m_session->IsTestMode());
        // Opening a medium left test mode off, so it is this call that both switches it on and
        // restores the input.
        m_session->ResumeTestMode(left);
        QVERIFY(m_session->IsTestMode());
        QCOMPARE(m_session->Typed(), kept);
    }

    void aFillRegionIsFilledInWhole() {
        Open(QStringLiteral("Tom said @(laughs)@ yes"));
        m_session->SetTestMode(true);
        Type(QStringLiteral("TOMSAID"));
        // The d ends the typed part; the space, the whole region and the space after it follow by
        // themselves, up to the y of "yes".
        QCOMPARE(m_session->Typed(), QStringLiteral("Tom said @(laughs)@ "));
        // Backspace takes back the region with the last typed letter.
        QCOMPARE(m_session->EraseBack(), kOther);
        QCOMPARE(m_session->Typed(), QStringLiteral("Tom sai"));
        // A hint onto an at sign fills the region in.
        Open(QStringLiteral("@[music]@ Go"));
        m_session->SetTestMode(true);
        QCOMPARE(m_session->Typed(), QStringLiteral("@[music]@ "));
        m_session->ClearInput(); // no filling after a clear
        QCOMPARE(m_session->Typed(), QString());
        // With the caret at 0 the next character is the at sign, so the hint brings in the region
        // and the space, and stops before the G.
        m_session->GiveHint();
        QCOMPARE(m_session->Typed(), QStringLiteral("@[music]@ "));
    }

    void anAnswerWithoutLettersIsFilledInAtOnce() {
        Open(QStringLiteral("五時です。"));
        m_session->SetTestMode(true);
        // No character here has to be typed with a letter key, so switching test mode on completes
        // the answer at once.
        QCOMPARE(m_session->Typed(), QStringLiteral("五時です。"));
        QVERIFY(m_sounds.isEmpty()); // filling in is silent
    }

    void eraseBack_data() {
        QTest::addColumn<bool>("testMode");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("left");
        QTest::newRow("one character") << false << ""
                                       << "xy"
                                       << "x";
        // The region goes together with the one character in front of it: "x@ab@" becomes empty,
        // and in the next row "ab@c@" leaves "a".
        QTest::newRow("a region with the character before it") << false << ""
                                                               << "x@ab@"
                                                               << "";
        QTest::newRow("region in the middle") << false << "ab@c@"
                                              << "ab@c@"
                                              << "a";
        // Erasing passes over the filled-in " 5 " and takes the s, the last typed letter. The
        // apostrophe before it stays, as it had been there before the s was typed.
        QTest::newRow("test mode: back over the filled-in part") << true << "It's 5 o'clock."
                                                                 << "It's 5 "
                                                                 << "It'";
        // Taking back the H leads to the start of the answer, where the quotation mark is filled
        // in again, so the input does not end up empty.
        QTest::newRow("test mode: back to the start fills in again") << true << "\"Hi\""
                                                                     << "\"H"
                                                                     << "\"";
    }
    void eraseBack() {
        QFETCH(bool, testMode);
        QFETCH(QString, answer);
        QFETCH(QString, pasted);
        QFETCH(QString, left);
        Open(answer);
        m_session->SetTestMode(testMode);
        // Switching test mode on may already have filled in the opening characters. They are
        // cleared so that the pasted text begins at the start of the answer.
        m_session->ClearInput();
        m_session->PasteText(pasted);
        QCOMPARE(m_session->Typed(), pasted);
        m_sounds.clear();
        QCOMPARE(m_session->EraseBack(), kOther);
        QCOMPARE(m_session->Typed(), left);
        QCOMPARE(m_sounds, QList<EffectSound>{EffectSound::Other});
    }

    void typingOutsideTestMode() {
        Open(std::nullopt);
        QCOMPARE(m_session->InputCharacter(u'A', KeyCase::Lower),
                 kLetter); // sounds as a letter key
        QCOMPARE(m_session->InputCharacter(u'.'), kOther);
        m_session->PasteText(QStringLiteral("Ab"));
        QCOMPARE(m_session->Typed(), QStringLiteral("a.Ab"));
        // The keys A and full stop, then the pasted A and b. A pasted lower-case letter does not
        // sound as a letter key, so the b gives the other sound.
        QCOMPARE(m_sounds, (QList<EffectSound>{EffectSound::Letter, EffectSound::Other,
                                               EffectSound::Letter, EffectSound::Other}));
        // Past 2000 characters nothing more is kept, though it sounds.
        m_session->PasteText(QString(3000, u'x'));
        // Four characters were there before, so only 1996 of the 3000 pasted ones fit under the
        // limit of 2000.
        QCOMPARE(m_session->Typed().size(), DictationSession::kLongestInput);
        m_sounds.clear();
        QCOMPARE(m_session->InputCharacter(u'Z'), kLetter);
        QCOMPARE(m_session->Typed().size(), DictationSession::kLongestInput);
        // No medium: nothing is typed or erased.
        m_session->OnMediaClosed();
        QCOMPARE(m_session->InputCharacter(u'A'), kSilent);
        QCOMPARE(m_session->EraseBack(), kSilent);
        QCOMPARE(m_session->Shown(), QStringLiteral("_"));
    }

    void testModeFollowsTheModelAnswerOfEachMedium() {
        Open(QStringLiteral("Hello."));
        m_session->SetTestMode(true);
        // Test mode survives a change of medium as long as the new one has a model answer.
        Open(QStringLiteral("(Bye)"));
        QVERIFY(m_session->IsTestMode());
        QCOMPARE(m_session->Typed(), QStringLiteral("(")); // filled in at the opening
        // Without an answer there is nothing to check against, so test mode goes off by itself.
        Open(std::nullopt);
        QVERIFY(!m_session->IsTestMode());
    }

    void savingTheInputAsTheModelAnswer_data() {
        QTest::addColumn<bool>("fileBefore");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<MessageAnswer>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QByteArray>("fileAfter"); // empty: no file
        const QByteArray old = Utf16WithBom(QStringLiteral("old"));
        // The length is given because the bytes contain NULs, at which a plain C string would end:
        // 2 for the mark and 3 times 2 for the letters. The literal is split after \xFE since the
        // a would otherwise be read as a further hex digit.
        const QByteArray abc("\xFF\xFE"
                             "a\0b\0c\0",
                             8);
        using A = QList<MessageAnswer>;
        QTest::newRow("new file") << false << true << "abc" << A{} << 0 << abc;
        QTest::newRow("overwrite: yes")
            << true << true << "abc" << A{MessageAnswer::Yes} << 1 << abc;
        QTest::newRow("overwrite: no") << true << true << "abc" << A{MessageAnswer::No} << 1 << old;
        QTest::newRow("no question without modelor") << true << false << "abc" << A{} << 0 << abc;
        // With nothing typed, saving means deleting the file. That question is asked even though
        // confirming is switched off.
        QTest::newRow("nothing typed: delete, yes")
            << true << false << "" << A{MessageAnswer::Yes} << 1 << QByteArray();
        QTest::newRow("nothing typed: delete, no")
            << true << false << "" << A{MessageAnswer::No} << 1 << old;
        // Both questions come up, the one about the existing file first, and each needs its own
        // Yes before the file is gone.
        QTest::newRow("nothing typed: both questions")
            << true << true << "" << A{MessageAnswer::Yes, MessageAnswer::Yes} << 2 << QByteArray();
    }
    void savingTheInputAsTheModelAnswer() {
        QFETCH(bool, fileBefore);
        QFETCH(bool, confirm);
        QFETCH(QString, typed);
        QFETCH(QList<MessageAnswer>, answers);
        QFETCH(int, questions);
        QFETCH(QByteArray, fileAfter);
        Open(fileBefore ? std::optional<QString>(QStringLiteral("old")) : std::nullopt);
        m_session->PasteText(typed);
        QStringList asked;
        const MessageHandler previous = SetMessageHandler([&](const MessageRequest& request) {
            asked.append(request.text);
            // The question has already been added, so the first one gets answer 0. A question
            // beyond the list is answered No and still counted, so the count below shows it.
            return answers.value(asked.size() - 1, MessageAnswer::No);
        });
        SaveInputAsModelAnswer(*m_session, AnswerPath(), confirm, nullptr);
        // Put back before the checks, because a failing QCOMPARE returns at once and the handler
        // refers to locals of this function.
        SetMessageHandler(previous);
        QCOMPARE(asked.size(), questions);
        if (confirm && fileBefore)
            QVERIFY(asked[0].startsWith(QStringLiteral("模範解答ファイルは既に存在しています。")));
        QCOMPARE(QFile::exists(AnswerPath()), !fileAfter.isEmpty());
        if (!fileAfter.isEmpty()) QCOMPARE(ReadBytes(AnswerPath()), fileAfter);
        // False only where an existing file was kept after a No. In all other rows the answer in
        // memory must match the input, and a deleted file must leave no answer at all, not an
        // empty one.
        const bool changed = fileAfter != Utf16WithBom(QStringLiteral("old")) || !fileBefore;
        if (changed)
            QCOMPARE(m_session->ModelAnswer(),
                     typed.isEmpty() ? std::nullopt : std::optional<QString>(typed));
    }

    void aFailedSaveKeepsTheNewAnswerInMemory() {
        Open(std::nullopt);
        m_session->PasteText(QStringLiteral("abc"));
        // A "folder" that is a file: no one, root included, can create a file in it.
        const QString blocked = m_world->Path(QStringLiteral("blocked"));
        WriteBytes(blocked, "a file");
        SaveInputAsModelAnswer(*m_session, blocked + QStringLiteral("/track.fofk"), true, nullptr);
        const auto shown = m_world->TakeMessages();
        // Confirming is on, but there is no file to overwrite, so the failure is the only message.
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.startsWith(QStringLiteral("ファイル作成失敗")));
        QCOMPARE(shown[0].caption, QStringLiteral("err"));
        QCOMPARE(m_session->ModelAnswer(), std::optional<QString>(QStringLiteral("abc")));
    }

    void readingModelAnswers_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("answer");
        QTest::newRow("with the byte order mark") << QByteArray("\xFF\xFE"
                                                                "a\0b\0c\0",
                                                                8)
                                                  << "abc";
        // Without the mark the bytes are still read as UTF-16 with the low byte first: 6 bytes
        // give three characters.
        QTest::newRow("without it") << QByteArray("a\0b\0c\0", 6) << "abc";
        // Seven bytes are the mark, two whole characters and half of a third; the lone byte is
        // dropped, not padded.
        QTest::newRow("an odd last byte") << QByteArray("\xFF\xFE"
                                                        "a\0b\0c",
                                                        7)
                                          << "ab";
        // The text ends at the first NUL, so the c behind it is lost.
        QTest::newRow("a NUL inside") << QByteArray("\xFF\xFE"
                                                    "a\0\0\0c\0",
                                                    8)
                                      << "a";
        // A file of no bytes is an empty answer. The test compares optionals, so a missing answer
        // would fail here.
        QTest::newRow("zero bytes") << QByteArray() << "";
        // Reading cuts at 2000 code units, the same number as the limit on the input.
        QTest::newRow("2500 code units")
            << Utf16WithBom(QString(2500, u'x')) << QString(2000, u'x');
        QTest::newRow("a surrogate pair") << Utf16WithBom(QStringLiteral("𝄞a")) << "𝄞a";
    }
    void readingModelAnswers() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, answer);
        // Written directly and not through Open, which would encode the text and add the mark
        // itself.
        WriteBytes(AnswerPath(), bytes);
        m_session->OnMediaOpened(AnswerPath());
        QCOMPARE(m_session->ModelAnswer(), std::optional<QString>(answer));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    void theEditorsReturn() {
        Open(std::nullopt);
        // There is no file yet, so preparing creates one, and the session notes that the editor is
        // open.
        QVERIFY(PrepareModelAnswerEditor(*m_session, AnswerPath()));
        QCOMPARE(ReadBytes(AnswerPath()), QByteArray()); // an empty file for the editor
        QVERIFY(m_session->IsEditorOpen());
        ModelAnswerEditorClosed(*m_session, EditorOutcome::Closed, {});
        // Closing without saving takes the newly created empty file away again, so that no empty
        // model answer is left behind.
        QVERIFY(!QFile::exists(AnswerPath()));
        QVERIFY(!m_session->IsEditorOpen());

        Open(QStringLiteral("kept"));
        QVERIFY(PrepareModelAnswerEditor(*m_session, AnswerPath()));
        ModelAnswerEditorClosed(*m_session, EditorOutcome::Closed, {});
        // The same outcome leaves a file that existed before the editor was opened.
        QVERIFY(QFile::exists(AnswerPath()));
        QVERIFY(PrepareModelAnswerEditor(*m_session, AnswerPath()));
        // The new answer comes in as an argument: the session takes the text handed over, and the
        // test writes nothing to the file here.
        ModelAnswerEditorClosed(*m_session, EditorOutcome::SavedText, "new");
        QCOMPARE(m_session->ModelAnswer(), std::optional<QString>("new"));
        QVERIFY(PrepareModelAnswerEditor(*m_session, AnswerPath()));
        // Saving an empty text drops the answer from the session and deletes the file with it.
        ModelAnswerEditorClosed(*m_session, EditorOutcome::SavedEmpty, {});
        QVERIFY(!m_session->HasModelAnswer());
        QVERIFY(!QFile::exists(AnswerPath()));

        // A file that the session could not read is never emptied for the editor.
        WriteBytes(AnswerPath(), Utf16WithBom(QStringLiteral("unread")));
        // The session has no answer at this point though a file is on disk. Judging by the session
        // alone would treat the file as a new one and destroy it.
        QVERIFY(PrepareModelAnswerEditor(*m_session, AnswerPath()));
        ModelAnswerEditorClosed(*m_session, EditorOutcome::Closed, {});
        QCOMPARE(ReadBytes(AnswerPath()), Utf16WithBom(QStringLiteral("unread")));

        Open(QStringLiteral("kept"));
        m_session->SetTestMode(true);
        // The editor would show the learner the very text being tested, so preparing is refused
        // with a message while test mode is on.
        QVERIFY(!PrepareModelAnswerEditor(*m_session, AnswerPath()));
        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("テストモード中は模範解答文を編集できません"));
    }

    void thePasteLimit_data() {
        QTest::addColumn<int>("characters");
        QTest::addColumn<bool>("pasted");
        // Two bytes for each character and two for the NUL: (4999 + 1) * 2 = 10000 still fits,
        // (5000 + 1) * 2 = 10002 does not.
        QTest::newRow("10 000 bytes with the NUL") << 4999 << true;
        QTest::newRow("10 002 bytes") << 5000 << false;
    }
    void thePasteLimit() {
        QFETCH(int, characters);
        QFETCH(bool, pasted);
        Open(std::nullopt);
        QApplication::clipboard()->setText(QString(characters, u'x'));
        PasteIntoInput(*m_session);
        // An allowed paste is still cut to the input's own limit, so 4999 characters leave 2000. A
        // refused one adds nothing, not even a first part.
        QCOMPARE(m_session->Typed().size(), pasted ? DictationSession::kLongestInput : 0);
        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), pasted ? 0 : 1);
        if (!pasted) {
            QCOMPARE(shown[0].text, QStringLiteral("クリップボードデータのサイズが大きすぎます"));
            QCOMPARE(shown[0].caption, QStringLiteral("err"));
        }
    }

    void keysOfTheJapaneseAndOtherLayouts_data() {
        QTest::addColumn<KeyPress>("press");
        QTest::addColumn<QString>(
            "typed"); // empty: nothing; lower case: a letter key typing lower case
        const auto shift = Qt::ShiftModifier;
        const Qt::KeyboardModifiers none;
        // Letters: Shift and Caps Lock.
        QTest::newRow("a") << KeyPress{Qt::Key_A, none, "a"} << "a";
        QTest::newRow("Shift+a") << KeyPress{Qt::Key_A, shift, "A"} << "A";
        QTest::newRow("Caps Lock a") << KeyPress{Qt::Key_A, none, "A", true} << "A";
        // Shift and Caps Lock cancel each other out, so the result is lower case again.
        QTest::newRow("Caps Lock Shift+a") << KeyPress{Qt::Key_A, shift, "a", true} << "a";
        // The text of the press is a control character, so the letter has to come from the key and
        // its case from Shift and Caps Lock.
        QTest::newRow("Ctrl+a") << KeyPress{Qt::Key_A, Qt::ControlModifier, "\x01"} << "a";
        // The Japanese layout's number row and punctuation keys.
        QTest::newRow("JIS 2") << KeyPress{Qt::Key_2, none, "2"} << "2";
        QTest::newRow("JIS Shift+2") << KeyPress{Qt::Key_QuoteDbl, shift, "\""} << "\"";
        QTest::newRow("JIS Shift+7") << KeyPress{Qt::Key_Apostrophe, shift, "'"} << "'";
        QTest::newRow("JIS Shift+0") << KeyPress{Qt::Key_0, shift, ""} << "0";
        QTest::newRow("JIS minus") << KeyPress{Qt::Key_Minus, none, "-"} << "-";
        // On this layout the equals sign sits on the minus key, and the press types that key's own
        // character.
        QTest::newRow("JIS Shift+minus") << KeyPress{Qt::Key_Equal, shift, "="} << "-";
        QTest::newRow("JIS colon") << KeyPress{Qt::Key_Colon, none, ":"} << ":";
        QTest::newRow("JIS semicolon") << KeyPress{Qt::Key_Semicolon, none, ";"} << ";";
        QTest::newRow("JIS slash types ?") << KeyPress{Qt::Key_Slash, none, "/"} << "?";
        // This key and the bracket below give no character, so nothing reaches the input.
        QTest::newRow("JIS at sign") << KeyPress{Qt::Key_At, none, "@"} << "";
        QTest::newRow("JIS bracket") << KeyPress{Qt::Key_BracketLeft, none, "["} << "";
        QTest::newRow("keypad 7") << KeyPress{Qt::Key_7, Qt::KeypadModifier, "7"} << "7";
        QTest::newRow("Enter") << KeyPress{Qt::Key_Return, none, "\r"} << "\n";
        QTest::newRow("Space") << KeyPress{Qt::Key_Space, none, " "} << " ";
        // A US layout: what its keys show, where the table can type it.
        QTest::newRow("US Shift+2 is never @") << KeyPress{Qt::Key_At, shift, "@"} << "";
        QTest::newRow("US apostrophe") << KeyPress{Qt::Key_Apostrophe, none, "'"} << "'";
        QTest::newRow("US Shift+apostrophe") << KeyPress{Qt::Key_QuoteDbl, shift, "\""} << "\"";
        QTest::newRow("US Shift+semicolon") << KeyPress{Qt::Key_Colon, shift, ":"} << ":";
        QTest::newRow("US Shift+slash") << KeyPress{Qt::Key_Question, shift, "?"} << "?";
        QTest::newRow("US Shift+9") << KeyPress{Qt::Key_ParenLeft, shift, "("} << "(";
        QTest::newRow("US comma") << KeyPress{Qt::Key_Comma, none, ","} << ",";
        QTest::newRow("US Shift+1") << KeyPress{Qt::Key_Exclam, shift, "!"} << "!";
    }
    void keysOfTheJapaneseAndOtherLayouts() {
        QFETCH(KeyPress, press);
        QFETCH(QString, typed);
        // Works in two steps: the Qt press is first reduced to a virtual key that carries the
        // modifiers' effect, and that key is then looked up as a character with its case.
        const VirtualKey key =
            VirtualKeyOf(press.qtKey, press.modifiers, press.text, press.capsLock);
        const std::optional<TypedCharacter> character = CharacterOfKey(key);
        QCOMPARE(character.has_value(), !typed.isEmpty());
        // Whether there is a character at all has just been compared, so a row that expects none
        // ends here.
        if (!character) return;
        // The column encodes two things: "a" expects the code A with lower case, "A" the same code
        // without it. Digits and signs are never lower case, so they expect the code as written.
        const bool lower = typed[0].isLower();
        QCOMPARE(QChar(character->code), lower ? typed[0].toUpper() : typed[0]);
        QCOMPARE(character->keyCase == KeyCase::Lower, lower);
    }

    void scrollingByWholeLines() {
        // Client 400 high: the last line must end above 370, the text area starts at 170.
        const qreal line = 30;
        QCOMPARE(AutoScrolledOffset(10, 30, line, 400), 10.0);
        QCOMPARE(AutoScrolledOffset(10, 180, line, 400), 10.0);  // 170 + 10 + 180 = 360
        // The last line would end at 170 + 10 + 210 = 390, past 370. One line of 30 less gives -20
        // and an end at 360.
        QCOMPARE(AutoScrolledOffset(10, 210, line, 400), -20.0); // one line up
        QCOMPARE(AutoScrolledOffset(-80, 30, line, 400), 10.0);  // shrunk: back down
        QCOMPARE(AutoScrolledOffset(10, 30, 0, 400), 10.0);      // not measured: unchanged
        QCOMPARE(ClampedScrollOffset(40, 300, line), 10.0);      // never below the start
        // The furthest offset is 10 - (300 - 30) = -260, where the last line stands in the first
        // one's place. An offset between -260 and 10, like -50 below, is left alone.
        QCOMPARE(ClampedScrollOffset(-400, 300, line), -260.0);  // last line at the first's place
        QCOMPARE(ClampedScrollOffset(-50, 300, line), -50.0);
    }
};

// Provides the application object, which the clipboard in the paste test needs. The moc include
// below belongs to the Q_OBJECT class defined in this source.
QTEST_MAIN(TestDictation)
#include "test_dictation.moc"
