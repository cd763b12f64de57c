#include "analysis/pause_commands.h"

#include "analysis/pause_split_dlg.h"
#include "analysis/sound_pass.h"
#include "base/command_ids.h"
#include "view/child_view.h"
#include "widgets/command_table.h"
#include "widgets/keyboard_focus.h"

namespace {

// The position bar of the main view under `owner`, on the screen; empty when there is none.
QRect BarOnScreen(const QWidget* owner) {
    const CChildView* view = owner ? owner->findChild<CChildView*>() : nullptr;
    if (!view || !view->isVisible()) return {};
    const QRect bar = view->Bar().BarRect().intersected(view->rect());
    return bar.isEmpty() ? QRect() : QRect(view->mapToGlobal(bar.topLeft()), bar.size());
}

// The dialog and the questions after it took the activation with them: the
// learner's keys go to the main view again, without a click.
void KeysToView(QWidget* owner) {
    CChildView* view = owner ? owner->findChild<CChildView*>() : nullptr;
    if (view) GiveKeysTo(view, Qt::OtherFocusReason);
}

} // namespace

void RegisterPauseCommands(CommandTable& commands, SoundPass& pass, RangeList& ranges,
                           SentenceFrame frame,
                           std::function<void(const QList<SubtitleCue>&)> preview) {
    const auto split = [&pass, &ranges, frame, preview] {
        const AskedMedium asked{frame.opening(), frame.mediaPath()};
        const std::optional<QList<SubtitleCue>> cues =
            AskPauseSplit({frame.owner, asked.mediaPath, frame.duration(), &pass, preview,
                           BarOnScreen(frame.owner)});
        if (cues)
            PutSentenceRanges(ranges, frame, asked, *cues, QStringLiteral("無音で文に区切る"));
        KeysToView(frame.owner);
    };
    commands.Add({Command::kSplitByPauses, QStringLiteral("無音で文に区切る..."),
                  QKeySequence(Qt::CTRL | Qt::Key_D), split, frame.isOpen});
}
