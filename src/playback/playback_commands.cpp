/*
 * Turns each playback command into a CommandSpec row and adds the rows in table order. The small
 * lambdas at the top build the callbacks of the rows, which look at the player and the controller
 * at the moment they are called, so nothing here has to be refreshed when a medium opens or the
 * mode changes. The callbacks refer into the Playback object and must not be called after it is
 * gone.
 */
#include "playback/playback_commands.h"

#include "base/command_ids.h"
#include "playback/playback.h"
#include "widgets/command_table.h"

#include <QActionGroup>

using namespace Command;

void RegisterPlaybackCommands(CommandTable& commands, Playback& playback) {
    MediaPlayer& player = playback.Player();
    RangeController& range = playback.Controller();
    // Capturing a reference by reference binds to the object behind it, here the player inside
    // Playback, so the callback stays valid after this function returns.
    const auto open = [&player] { return player.IsOpen(); };
    const auto canChangeFile = [&range] { return range.CanChangeFile(); };
    // The mode is captured by value because the parameter m ends with the outer call; the
    // controller is captured by reference because it lives on.
    const auto mode = [&range](PlayMode m) { return [&range, m] { return range.Mode() == m; }; };
    const auto setMode = [&range](PlayMode m) { return [&range, m] { range.SetPlayMode(m); }; };
    // Takes a member function without arguments, so a row can name the controller's operation
    // directly.
    const auto onRange = [&range](void (RangeController::*operation)()) {
        return [&range, operation] { (range.*operation)(); };
    };
    // A plain key and a combination such as Ctrl+P both convert to QKeyCombination, so one helper
    // serves every row that has a shortcut.
    const auto key = [](QKeyCombination k) { return QKeySequence(k); };
    const CommandSpec specs[] = {
        {kModeOneWay,
         QStringLiteral("再生モード変更（範囲一方通行）"),
         key(Qt::Key_F1),
         setMode(PlayMode::OneWay),
         {},
         mode(PlayMode::OneWay),
         QStringLiteral("再生範囲一方通行")},
        {kModeRepeat,
         QStringLiteral("再生モード変更（範囲リピート）"),
         key(Qt::Key_F2),
         setMode(PlayMode::Repeat),
         {},
         mode(PlayMode::Repeat),
         QStringLiteral("再生範囲リピート")},
        {kModeListOrder,
         QStringLiteral("再生モード変更（リスト順）"),
         {},
         setMode(PlayMode::ListOrder),
         {},
         mode(PlayMode::ListOrder),
         QStringLiteral("リスト順再生")},
        {kModeDrill,
         QStringLiteral("再生モード変更（ドリル）"),
         key(Qt::Key_F10),
         setMode(PlayMode::Drill),
         {},
         mode(PlayMode::Drill),
         QStringLiteral("ドリル")},
        {kClearRange, QStringLiteral("範囲クリア"), key(Qt::Key_F4),
         onRange(&RangeController::ClearRange), open},
        {kSetStart, QStringLiteral("先頭セット"), key(Qt::Key_F5),
         onRange(&RangeController::SetStartAtCurrent), open},
        {kShiftRange, QStringLiteral("範囲シフト"), key(Qt::Key_F6),
         onRange(&RangeController::ShiftRange), open},
        {kEndBack, QStringLiteral("終端３秒後退"), key(Qt::Key_F7),
         onRange(&RangeController::EndBack), open},
        {kSetEnd, QStringLiteral("終端セット"), key(Qt::Key_F8),
         onRange(&RangeController::SetEndAtCurrent), open},
        {kPlayStop, QStringLiteral("再生 / 停止"), key(Qt::Key_F9),
         onRange(&RangeController::PlayOrStop), open,
         [&player] { return player.IsOpen() && !player.IsStopped(); },
         QStringLiteral("再生 / 停止")},
        {kBackToRangeStart, QStringLiteral("範囲の先頭へ戻る"), key(Qt::Key_F12),
         onRange(&RangeController::BackToRangeStart), open},
        {kPreviousFile, QStringLiteral("前のファイル"), key(Qt::CTRL | Qt::Key_P),
         onRange(&RangeController::PreviousFile), canChangeFile},
        {kNextFile, QStringLiteral("次のファイル"), key(Qt::CTRL | Qt::Key_N),
         onRange(&RangeController::NextFile), canChangeFile},
    };
    for (const CommandSpec& spec : specs)
        commands.Add(spec);
}
