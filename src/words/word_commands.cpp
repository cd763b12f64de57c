/*
 * Registers the Ctrl+J command with two callbacks that hold the player by reference, so the player
 * must outlive their use.
 */
#include "words/word_commands.h"

#include "base/command_ids.h"
#include "widgets/command_table.h"
#include "words/word_player.h"

void RegisterWordCommands(CommandTable& commands, WordPlayer& player) {
    commands.Add({Command::kHearNextWord, QStringLiteral("次の単語を聞く"),
                  QKeySequence(Qt::CTRL | Qt::Key_J), [&player] { player.PlayNext(); },
                  [&player] { return player.CanPlayNext(); }});
}
