#include "words/word_commands.h"

#include "answers/dictation_session.h"
#include "base/command_ids.h"
#include "playback/range_controller.h"
#include "widgets/command_table.h"
#include "words/word_replay.h"
#include "words/word_times_pass.h"

#include <memory>

namespace {

struct NextWord {
    WordTimes words;
    qsizetype index = 0;
    QString sentence;
};

// The word to play: test mode checks the sentence of the current range, and
// its words are known.
std::optional<NextWord> NextWordOf(const WordTimesPass& pass, const RangeList& ranges,
                                   const DictationSession& dictation) {
    if (!dictation.IsTestMode()) return std::nullopt;
    const std::optional<NamedRange> range = ranges.CurrentNamedRange();
    if (!range || range->sentence.isEmpty() || dictation.SentenceAnswer() != range->sentence)
        return std::nullopt;
    std::optional<WordTimes> words = pass.TimesOf(*range);
    if (!words || words->isEmpty()) return std::nullopt;
    const std::optional<qsizetype> index = NextWordIndex(range->sentence, dictation.Typed());
    if (!index || *index >= words->size()) return std::nullopt;
    return NextWord{std::move(*words), *index, range->sentence};
}

} // namespace

void RegisterWordCommands(CommandTable& commands, const WordTimesPass& words,
                          const RangeList& ranges, const DictationSession& dictation,
                          RangeController& controller) {
    auto replay = std::make_shared<WordReplay>();
    commands.Add({Command::kHearNextWord, QStringLiteral("次の単語を聞く"),
                  QKeySequence(Qt::CTRL | Qt::Key_J),
                  [&words, &ranges, &dictation, &controller, replay] {
                      const std::optional<NextWord> next = NextWordOf(words, ranges, dictation);
                      if (!next) return;
                      const Excerpt excerpt =
                          replay->Next(next->words, next->index, next->sentence);
                      controller.PlayExcerpt(excerpt.start, excerpt.end);
                  },
                  [&words, &ranges, &dictation] {
                      return NextWordOf(words, ranges, dictation).has_value();
                  }});
}
