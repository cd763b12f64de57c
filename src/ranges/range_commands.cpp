#include "ranges/range_commands.h"

#include "base/command_ids.h"
#include "widgets/command_table.h"

using namespace Command;

void RegisterRangeCommands(CommandTable& commands, std::function<bool()> isOpen) {
    // The range list that stores and joins them is not there yet: joining needs two named ranges.
    commands.Add(
        {kSaveRange, QStringLiteral("再生範囲の保存"), QKeySequence(Qt::Key_F3), {}, isOpen});
    commands.Add(
        {kJoinRanges, QStringLiteral("再生範囲連結"), QKeySequence(Qt::CTRL | Qt::Key_R), {}, [] {
             return false;
         }});
}
