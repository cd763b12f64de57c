#include "analysis/pause_commands.h"

#include "analysis/pause_split_dlg.h"
#include "analysis/sound_pass.h"
#include "base/command_ids.h"
#include "widgets/command_table.h"

void RegisterPauseCommands(CommandTable& commands, SoundPass& pass, SentenceSelection& sentences,
                           RangeList& ranges, SentenceFrame frame,
                           std::function<void(const QList<SubtitleCue>&)> preview) {
    const auto split = [&pass, &sentences, &ranges, frame, preview] {
        const AskedMedium asked{frame.opening(), frame.mediaPath()};
        const std::optional<QList<SubtitleCue>> cues =
            AskPauseSplit({frame.owner, asked.mediaPath, frame.duration(), &pass, preview});
        if (!cues) return;
        PutSentenceRanges(sentences, ranges, frame, asked, *cues,
                          QStringLiteral("無音で文に区切る"));
    };
    commands.Add({Command::kSplitByPauses, QStringLiteral("無音で文に区切る..."),
                  QKeySequence(Qt::CTRL | Qt::Key_D), split, frame.isOpen});
}
