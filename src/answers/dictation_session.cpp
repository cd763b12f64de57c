/*
 * Keeps the input of a dictation and, in test mode, checks it against the answer in force. Typed
 * and pasted characters both go through Input, which stores an accepted one, fills in what follows
 * and tells when the answer is finished. Checking relies on m_typed being the beginning of the
 * answer, because its length is the place of the next expected character. The moment after the
 * last letter is held in m_afterLastLetter and m_finishedShown, which EndFinishedMoment clears
 * together.
 */
#include "answers/dictation_session.h"

#include "answers/answer_check.h"
#include "answers/model_answer_file.h"
#include "platform/settings_store.h"

void DictationSession::LoadSettings() {
    m_wrongNonLetter =
        IsOne(Setting::kNonLetterNoMiss) ? WrongNonLetter::Ignored : WrongNonLetter::Miss;
}

void DictationSession::OnMediaOpened(const QString& modelAnswerPath) {
    m_openings.Advance();
    const OpeningCount::Stamp opening = m_openings.Now();
    std::optional<QString> modelAnswer = ReadModelAnswerFile(modelAnswerPath);
    // The box about a file that could not be read lets the medium close meanwhile.
    if (!m_openings.IsCurrent(opening)) return;
    m_modelAnswer = std::move(modelAnswer);
    m_sentence.reset();
    // With the sentence gone as well, nothing is left to check against. If there is a model
    // answer, test mode carries over to the new medium.
    if (!m_modelAnswer) SwitchTestMode(false);
    // Must precede RestartInput, whose AutoFill does nothing while no medium is open.
    m_mediumOpen = true;
    EndFinishedMoment();
    RestartInput();
}

void DictationSession::OnMediaClosed() {
    m_openings.Advance();
    m_modelAnswer.reset();
    m_sentence.reset();
    m_mediumOpen = false;
    EndFinishedMoment();
    ReplaceInput({});
    emit InputChanged(true);
}

std::optional<EffectSound> DictationSession::Played(std::optional<EffectSound> sound) {
    if (sound && m_playEffect) m_playEffect(*sound);
    return sound;
}

void DictationSession::Store(char16_t c) {
    // Past the longest input the character is not kept; it still sounds.
    if (m_typed.size() < kLongestInput) m_typed.append(QChar(c));
}

std::optional<EffectSound> DictationSession::InputCharacter(char16_t typed, KeyCase keyCase) {
    const std::optional<EffectSound> sound = Played(Input(typed, keyCase));
    // A miss has a sound too and so is reported; an ignored key has none and sends no signal.
    if (sound) emit InputChanged(false);
    return sound;
}

void DictationSession::PasteText(QStringView text) {
    if (!m_mediumOpen) return;
    // Calling Input directly lets one signal serve the whole paste. The cut bounds this loop,
    // while Store bounds the input as a whole.
    for (const QChar c : text.left(kLongestInput))
        Played(Input(c.unicode(), KeyCase::AsIs));
    emit InputChanged(false);
}

std::optional<EffectSound> DictationSession::Input(char16_t typed, KeyCase keyCase) {
    if (!m_mediumOpen) return std::nullopt;
    const bool capital = typed >= u'A' && typed <= u'Z';
    const EffectSound sound = capital || typed == u' ' ? EffectSound::Letter : EffectSound::Other;
    if (m_afterLastLetter && m_testMode) {
        // Once the answer is finished, keys other than letters are dropped without a sound or a
        // miss.
        if (!QChar(typed).isLetter()) return std::nullopt;
        EndFinishedMoment();
        emit LetterAfterFinish();
    }
    // Asked for after LetterAfterFinish, so if a listener sets the next sentence during that
    // signal, this letter is checked against the new one.
    const std::optional<QString>& answer = AnswerInForce();
    if (!m_testMode || !answer) {
        Store(capital && keyCase == KeyCase::Lower ? typed + 32 : typed);
        return sound;
    }
    const qsizetype place = m_typed.size();
    const CheckedCharacter checked = CheckCharacter(typed, *answer, place, m_wrongNonLetter);
    if (checked.verdict == Verdict::Ignored) return std::nullopt;
    const char16_t expected = place < answer->size() ? (*answer)[place].unicode() : 0;
    if (checked.verdict == Verdict::Miss) {
        // Kept in the answer's case: "l" typed as "r", not as "R".
        const bool lowered = expected >= u'a' && expected <= u'z' && capital;
        emit TestKeyChecked(
            {TestKey::Kind::Miss, expected, lowered ? char16_t(typed + 32) : typed, place});
        // Nothing was stored, so the same character is expected again.
        return EffectSound::Miss;
    }
    emit TestKeyChecked({TestKey::Kind::Right, expected, checked.stored, place});
    Store(checked.stored);
    // The fill must come before the check for the end: with "Hi.", the accepted "i" makes two
    // characters, the fill adds the stop, and three of three is finished.
    AutoFill();
    TellWhenFinished();
    return sound;
}

std::optional<EffectSound> DictationSession::EraseBack() {
    if (!m_mediumOpen || m_typed.isEmpty()) return std::nullopt;
    EndFinishedMoment();
    bool inRegion = false;
    bool erasedOne = false;
    // In test mode this goes back through filled-in text to the last typed letter: "ab, " loses
    // the space, the comma and the "b". A fill region is met at its closing mark and removed up to
    // its opening one, letters included.
    while (!m_typed.isEmpty() && !erasedOne) {
        const char16_t c = m_typed.back().unicode();
        m_typed.chop(1);
        if (inRegion) {
            if (c == kFillRegionMark) inRegion = false;
        } else if (c == kFillRegionMark) {
            inRegion = true;
        } else {
            erasedOne = !m_testMode || IsAsciiLetter(c);
        }
    }
    m_hintPlaces.removeIf([this](qsizetype place) { return place >= m_typed.size(); });
    // Only filled-in text was there, so the input is now empty and the answer's filled beginning
    // is put back.
    if (!erasedOne && m_testMode) AutoFill();
    emit InputChanged(false);
    return Played(EffectSound::Other);
}

std::optional<EffectSound> DictationSession::GiveHint() {
    const QString answer = AnswerInForce().value_or(QString());
    // A missing answer counts as an empty one and ends here too.
    if (m_typed.size() >= answer.size()) return Played(EffectSound::Miss);
    if (!m_testMode) return std::nullopt;
    EndFinishedMoment();
    const char16_t given = answer[m_typed.size()].unicode();
    emit TestKeyChecked({TestKey::Kind::Hint, given, 0, m_typed.size()});
    // Noted before Store, while the size is still the given character's index.
    m_hintPlaces.append(m_typed.size());
    Store(given);
    // If the hint gave a mark that opens a region, the fill has to begin inside it, or the closing
    // mark would be read as an opening one.
    AutoFill(given == kFillRegionMark);
    TellWhenFinished();
    emit InputChanged(false);
    return std::nullopt;
}

void DictationSession::SwitchTestMode(bool on) {
    if (on == m_testMode) return;
    m_testMode = on;
    emit TestModeChanged(on);
}

void DictationSession::SetTestMode(bool on) {
    SwitchTestMode(on);
    EndFinishedMoment();
    if (on) {
        // Freely typed text need not match the answer, so checking begins with an empty input;
        // switching off keeps the text.
        RestartInput();
    } else {
        emit InputChanged(false);
    }
}

void DictationSession::SetSentenceAnswer(std::optional<QString> sentence) {
    // Between ranges without a sentence the model answer stays in force, input and all.
    if (!sentence && !m_sentence) return;
    m_sentence = std::move(sentence);
    if (!m_testMode) return;
    if (!AnswerInForce()) {
        // The typed text stays: only the checking ends.
        SwitchTestMode(false);
        EndFinishedMoment();
        emit InputChanged(false);
        return;
    }
    // The sentence just finished stays shown while the next one begins.
    m_finishedShown = m_afterLastLetter ? std::optional(m_typed) : std::nullopt;
    // Leaves m_afterLastLetter and m_finishedShown alone, so the finished moment lasts into the
    // new sentence.
    RestartInput();
}

void DictationSession::OnNextSentenceHeard() {
    if (!m_finishedShown) return;
    m_finishedShown.reset();
    emit InputChanged(true);
}

// Hint places are indices into the old text, so they go with it.
void DictationSession::ReplaceInput(QString typed) {
    m_typed = std::move(typed);
    m_hintPlaces.clear();
}

void DictationSession::EndFinishedMoment() {
    m_afterLastLetter = false;
    m_finishedShown.reset();
}

void DictationSession::RestartInput() {
    ReplaceInput({});
    if (m_testMode) AutoFill();
    emit InputChanged(true);
}

void DictationSession::TellWhenFinished() {
    if (!AnswerInForce() || m_typed.size() < AnswerInForce()->size()) return;
    // Set before the signals, so a listener that calls SetSentenceAnswer from them still gets the
    // finished text kept.
    m_afterLastLetter = true;
    emit AnswerFinished();
    if (m_sentence) emit SentenceFinished();
}

void DictationSession::SetModelAnswer(std::optional<QString> text) {
    m_modelAnswer = std::move(text);
    emit ModelAnswerChanged();
}

void DictationSession::ClearInput() {
    EndFinishedMoment();
    ReplaceInput({});
    emit InputChanged(true);
}

void DictationSession::RestoreInput(const QString& typed) {
    if (!m_mediumOpen || typed.isEmpty()) return;
    EndFinishedMoment();
    const std::optional<QString>& answer = AnswerInForce();
    if (m_testMode && answer) {
        // With the answer "ab, cd", a saved "ab, " is cut to "ab" and AutoFill adds the comma and
        // space again.
        ReplaceInput(answer->left(KeptBeginning(*answer, typed)));
        AutoFill();
    } else {
        ReplaceInput(typed.left(kLongestInput));
    }
    emit InputChanged(true);
}

void DictationSession::ResumeTestMode(const QString& typed) {
    // Comes before RestoreInput because switching the mode on empties the input.
    if (!m_testMode && m_mediumOpen && AnswerInForce()) SetTestMode(true);
    RestoreInput(typed);
}

void DictationSession::LoadModelAnswerIntoInput() {
    EndFinishedMoment();
    ReplaceInput(m_modelAnswer.value_or(QString()));
    emit InputChanged(true);
}

// Appends up to the next letter the learner has to type: after "ab" in "ab@cd@, ef" it adds "@cd@,
// " and stops at the "e". `inRegion` tells that the input already ends inside a region.
void DictationSession::AutoFill(bool inRegion) {
    if (!m_mediumOpen || !AnswerInForce()) return;
    const QString& answer = *AnswerInForce();
    while (m_typed.size() < answer.size() && m_typed.size() < kLongestInput) {
        const char16_t c = answer[m_typed.size()].unicode();
        if (inRegion) {
            if (c == kFillRegionMark) inRegion = false;
        } else if (IsAsciiLetter(c)) {
            return;
        } else if (c == kFillRegionMark) {
            inRegion = true;
        }
        m_typed.append(QChar(c));
    }
}
