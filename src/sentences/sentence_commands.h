#pragma once
// The commands of sentences: named ranges with sentence answers made from a
// subtitle file, a sentence answer edited by hand, and the named ranges
// written out as subtitles.

#include "base/media_time.h"
#include "base/opening_count.h"

#include <QString>

#include <functional>

class CommandTable;
class QWidget;
class RangeList;
class SentenceSelection;

// What the commands need of the frame: the open medium and the window that owns their boxes.
struct SentenceFrame {
    std::function<bool()> isOpen;
    std::function<QString()> mediaPath;
    std::function<MediaTime()> duration;
    std::function<OpeningCount::Stamp()> opening;
    std::function<bool(OpeningCount::Stamp)> isStillOpen;
    QWidget* owner = nullptr;
};

void RegisterSentenceCommands(CommandTable& commands, SentenceSelection& sentences,
                              RangeList& ranges, SentenceFrame frame);

// The subtitle dialog on `subtitlePath`, or on the file beside the medium,
// or on one the learner chooses; then the ranges are made, replacing or
// after the named ranges the medium has, as the learner answers.
void ImportSubtitles(SentenceSelection& sentences, RangeList& ranges, const SentenceFrame& frame,
                     QString subtitlePath = {});

// Asks for the sentence answer of the named range `name`.
void EditSentenceAnswer(SentenceSelection& sentences, RangeList& ranges, const QString& name,
                        QWidget* owner);
