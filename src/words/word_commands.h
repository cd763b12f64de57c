#pragma once
// "次の単語を聞く" (Ctrl+J) of the コマンド menu: in test mode, on a sentence
// whose words are aligned, plays the word the learner has to type next
// (word_player.h).

class CommandTable;
class WordPlayer;

void RegisterWordCommands(CommandTable& commands, WordPlayer& player);
