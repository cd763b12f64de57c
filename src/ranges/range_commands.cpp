/*
 * Registers saving and joining of ranges. The stored lambdas hold references to `ranges` and
 * `playback`, so both must live as long as the commands can be used.
 */
#include "ranges/range_commands.h"

#include "base/command_ids.h"
#include "playback/playback.h"
#include "ranges/range_list.h"
#include "widgets/command_table.h"

using namespace Command;

void RegisterRangeCommands(CommandTable& commands, RangeList& ranges, Playback& playback) {
    const auto open = [&playback] { return playback.Player().IsOpen(); };
    commands.Add({kSaveRange, QStringLiteral("再生範囲の保存"), QKeySequence(Qt::Key_F3),
                  [&ranges, &playback] {
                      // Read when the command runs, so it saves the play range of that moment.
                      const RangeController& range = playback.Controller();
                      ranges.AddRange(range.RangeStart(), range.RangeEnd(),
                                      RangeList::AddMode::Ask);
                  },
                  open});
    // `open` is captured by copy, because this local is gone when the condition is evaluated.
    commands.Add({kJoinRanges, QStringLiteral("再生範囲連結"), QKeySequence(Qt::CTRL | Qt::Key_R),
                  [&ranges] { ranges.JoinRanges(); },
                  [&ranges, open] { return open() && ranges.NamedRangeCount() >= 2; }});
}
