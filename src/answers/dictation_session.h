#pragma once
// The dictation: the text typed so far (added and taken back only at its
// end), the model answer of the open medium, test mode with its automatic
// filling and hint, and whether the model answer editor is open. The main
// view draws it and turns keys into its calls; each call tells which effect
// sound the keystroke makes.
//
// In test mode the typed text is always a beginning of the answer in force:
// the learner types its ASCII letters, everything else is filled in, and a
// fill region between two "@" is filled in whole. The answer in force is the
// sentence answer of the selected range when it has one, else the model answer.
//
// After the last letter of an answer, until the next letter key, keys other
// than letters are let go without a sound: the full stop typed from habit
// belongs to the sentence just finished, not to the next one. A finished
// sentence stays shown whole when the next one is selected, until the learner
// types on or the next one is heard.

#include "answers/answer_check.h"
#include "base/opening_count.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

enum class EffectSound { Letter = 0, Other = 1, Miss = 2 };

// A letter key arrives as its capital with the case that Shift and Caps Lock
// give it; pasted characters come as they are.
enum class KeyCase { AsIs, Lower };

// What test mode made of one key: a letter taken, a letter refused, or a hint.
struct TestKey {
    enum class Kind { Right, Miss, Hint };
    Kind kind = Kind::Right;
    // The answer's character at `place`, and what was typed there (nothing for a hint).
    char16_t expected = 0;
    char16_t typed = 0;
    qsizetype place = 0;
};

// The model answer editor while it is open: the file it edits and the opening
// of the medium it was opened on.
struct EditorInUse {
    QString path;
    OpeningCount::Stamp opening = 0;
    // The file did not exist: the editor made it empty, and only that file may
    // go again when the editor closes without saving.
    bool madeEmptyFile = false;
};

class DictationSession : public QObject {
    Q_OBJECT
  public:
    explicit DictationSession(QObject* parent = nullptr) : QObject(parent) {}

    // Plays the effect of each keystroke; none by default.
    void SetEffectPlayer(std::function<void(EffectSound)> play) { m_playEffect = std::move(play); }

    static constexpr qsizetype kLongestInput = 2000;
    static constexpr char16_t kCaretMark = u'_';

    // Reads the model answer beside a newly opened medium and starts a fresh
    // input; test mode stays on only when the medium has a model answer.
    void OnMediaOpened(const QString& modelAnswerPath);
    // The medium was closed: its model answer no longer exists.
    void OnMediaClosed();
    // A medium could not be played.
    void OnMediaFailed() { SwitchTestMode(false); }
    bool IsMediumOpen() const { return m_mediumOpen; }
    // The opening of the medium whose model answer and input the session
    // holds; a question checks it again once it has been answered.
    OpeningCount::Stamp Opening() const { return m_openings.Now(); }
    bool IsStillOpen(OpeningCount::Stamp opening) const {
        return m_mediumOpen && m_openings.IsCurrent(opening);
    }

    // The typed characters, without the caret mark.
    const QString& Typed() const { return m_typed; }
    // What is drawn: the typed characters and the caret mark, or the sentence
    // just finished, whole.
    QString Shown() const { return m_finishedShown.value_or(m_typed + kCaretMark); }
    // The places of Shown() that hints gave, in order: drawn apart from what was typed.
    QList<qsizetype> ShownHints() const {
        return m_finishedShown ? QList<qsizetype>() : m_hintPlaces;
    }
    // The next sentence is being heard: its input takes the finished one's place.
    void OnNextSentenceHeard();

    // A typed or pasted character; its sound is played and returned. Nothing
    // (no sound) when no medium is open or a wrong space is ignored. In test
    // mode a letter takes the model answer's case, whatever the keys said.
    std::optional<EffectSound> InputCharacter(char16_t typed, KeyCase keyCase = KeyCase::AsIs);
    // Each of the first 2000 characters of `text` as if typed, in its own case;
    // the input is shown once, at the end.
    void PasteText(QStringView text);
    // Backspace: one character, or a whole fill region with the character
    // before it; in test mode back to and including the last typed letter.
    std::optional<EffectSound> EraseBack();
    // Test mode: gives the next character of the answer in force.
    std::optional<EffectSound> GiveHint();
    // An empty input, also in test mode (nothing is filled in).
    void ClearInput();
    // The input as the learner left it; in test mode only when it still
    // begins the answer in force, else the fresh input stays.
    void RestoreInput(const QString& typed);

    const std::optional<QString>& ModelAnswer() const { return m_modelAnswer; }
    bool HasModelAnswer() const { return m_modelAnswer.has_value(); }
    // The model answer becomes `text`, or none.
    void SetModelAnswer(std::optional<QString> text);
    // The input replaced by the model answer.
    void LoadModelAnswerIntoInput();

    // The sentence answer of a newly selected range, or none. In test mode a
    // sentence starts a fresh input, filled in up to its first letter; test
    // mode ends when no answer is left in force.
    void SetSentenceAnswer(std::optional<QString> sentence);
    const std::optional<QString>& SentenceAnswer() const { return m_sentence; }
    // What test mode checks against: the sentence answer, else the model answer.
    const std::optional<QString>& AnswerInForce() const {
        return m_sentence ? m_sentence : m_modelAnswer;
    }

    bool IsTestMode() const { return m_testMode; }
    // Test mode: from the answer's last letter to the next letter key.
    bool AnswerTypedToItsEnd() const { return m_afterLastLetter && m_testMode; }
    // Switching on starts a fresh input and fills in up to the first letter.
    void SetTestMode(bool on);
    // Test mode switched on with the input as the learner left it: what still
    // begins the answer in force is kept, up to its last letter typed.
    void ResumeTestMode(const QString& typed);
    // Reads how test mode takes a wrong key that is not a letter ("nonletterok").
    void LoadSettings();

    bool IsEditorOpen() const { return m_editor.has_value(); }
    const std::optional<EditorInUse>& Editor() const { return m_editor; }
    void SetEditor(std::optional<EditorInUse> editor) { m_editor = std::move(editor); }

  signals:
    // The input changed; with `restart` it is shown again from its start.
    void InputChanged(bool restart);
    void TestModeChanged(bool on);
    // The model answer was saved, deleted or replaced by the editor.
    void ModelAnswerChanged();
    // Test mode checked a key against the answer in force.
    void TestKeyChecked(const TestKey& key);
    // Test mode reached the end of the answer in force, a sentence or the model answer.
    void AnswerFinished();
    // Test mode reached the end of the sentence answer in force.
    void SentenceFinished();
    // A letter key after the end of an answer, before it is checked: the
    // learner goes on to the next sentence without waiting.
    void LetterAfterFinish();

  private:
    std::optional<EffectSound> Input(char16_t typed, KeyCase keyCase);
    std::optional<EffectSound> Played(std::optional<EffectSound> sound);
    void SwitchTestMode(bool on);
    void Store(char16_t c);
    // Fills in the answer up to its next letter outside a fill region.
    void AutoFill(bool inRegion = false);
    // A fresh input, filled in up to the first letter when test mode is on.
    void RestartInput();
    // The end of the moment after an answer's last letter.
    void EndFinishedMoment();
    // The whole input becomes `typed`, with no hints in it.
    void ReplaceInput(QString typed);
    void TellWhenFinished();

    QString m_typed;
    // The places of m_typed that hints gave.
    QList<qsizetype> m_hintPlaces;
    std::optional<QString> m_modelAnswer;
    std::optional<QString> m_sentence;
    bool m_mediumOpen = false;
    bool m_testMode = false;
    WrongNonLetter m_wrongNonLetter = WrongNonLetter::Miss;
    // From an answer's last letter to the next letter key.
    bool m_afterLastLetter = false;
    // The sentence just finished, shown in place of the next one's input.
    std::optional<QString> m_finishedShown;
    OpeningCount m_openings;
    std::optional<EditorInUse> m_editor;
    std::function<void(EffectSound)> m_playEffect;
};
