#pragma once
// "無音で文に区切る..." (Ctrl+D): named ranges made from the sentences that the
// open medium's pauses cut, with a transcript's texts as their sentence answers.

#include "sentences/sentence_commands.h"

class CommandTable;
class SoundPass;

void RegisterPauseCommands(CommandTable& commands, SoundPass& pass, RangeList& ranges,
                           SentenceFrame frame,
                           std::function<void(const QList<SubtitleCue>&)> preview);
