#pragma once
// The commands of sentences: named ranges with sentence answers made from a
// subtitle file, a sentence answer edited by hand, and the named ranges
// written out as subtitles.

#include "base/media_time.h"
#include "base/opening_count.h"
#include "ranges/range_list.h"
#include "sentences/caption_words.h"
#include "sentences/subtitle_cue.h"

#include <QString>

#include <functional>

class CommandTable;
class QWidget;

// What the commands need of the frame: the open medium and the window that owns their boxes.
struct SentenceFrame {
    std::function<bool()> isOpen;
    std::function<QString()> mediaPath;
    std::function<MediaTime()> duration;
    std::function<OpeningCount::Stamp()> opening;
    std::function<bool(OpeningCount::Stamp)> isStillOpen;
    // The words of automatic captions, with their own times, before the
    // sentences made of them become ranges of the open medium.
    std::function<void(const QList<TimedWord>& words)> offerWords;
    QWidget* owner = nullptr;
};

void RegisterSentenceCommands(CommandTable& commands, RangeList& ranges, SentenceFrame frame);

// The subtitle dialog on `subtitlePath`, or on the file beside the medium,
// or on one the learner chooses; then the ranges are made, replacing or
// after the named ranges the medium has, as the learner answers.
void ImportSubtitles(RangeList& ranges, const SentenceFrame& frame, QString subtitlePath = {});

// Named ranges with their sentence answers made of `cues` (a cue without a
// text makes a range named by its number alone), replacing or after the
// named ranges the medium has, as the learner answers (added ones go on
// with the numbers after the highest there); nothing when the medium the
// cues were asked about is no longer open.
struct AskedMedium {
    OpeningCount::Stamp opening = 0;
    QString mediaPath;
};
void PutSentenceRanges(RangeList& ranges, const SentenceFrame& frame, const AskedMedium& asked,
                       const QList<SubtitleCue>& cues, const QString& caption);

// Asks for the sentence answer of the named range `id`.
void EditSentenceAnswer(RangeList& ranges, RangeId id, QWidget* owner);
