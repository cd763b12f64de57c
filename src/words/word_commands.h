#pragma once
// "次の単語を聞く" (Ctrl+J) of the コマンド menu: in test mode, on a sentence
// whose words are aligned, plays the word the learner has to type next
// (word_replay.h).

class CommandTable;
class DictationSession;
class RangeController;
class RangeList;
class WordTimesPass;

void RegisterWordCommands(CommandTable& commands, const WordTimesPass& words,
                          const RangeList& ranges, const DictationSession& dictation,
                          RangeController& controller);
