/*
 * Gives each command the number by which the table, the menus and the toolbar find it. The numbers
 * must differ from one another, and 0 must stay unused because the menu and toolbar lists read it
 * as a separator. They are not in strict order, so look through the whole list before taking a new
 * one.
 */
#pragma once
// The main frame's command ids: the numbers of its menu, keys and toolbar.

namespace Command {
inline constexpr int kOpen = 32771;
inline constexpr int kSettings = 32772;
inline constexpr int kAddFolderToFavorites = 32773;
inline constexpr int kAddFileToFavorites = 32774;
inline constexpr int kModeRepeat = 32775;
inline constexpr int kModeListOrder = 32776;
inline constexpr int kModeOneWay = 32777;
inline constexpr int kToggleFavoritePane = 32778;
inline constexpr int kToggleFileListPane = 32779;
inline constexpr int kToggleToolbar = 32780;
inline constexpr int kToggleVideoPane = 32781;
inline constexpr int kToggleRangeListPane = 32782;
inline constexpr int kModeDrill = 32783;
inline constexpr int kToggleRecordPane = 32784;
inline constexpr int kFocusInput = 33004;
inline constexpr int kFocusForward = 33005;
inline constexpr int kFocusBackward = 33006;
inline constexpr int kClearRange = 33007;
inline constexpr int kSetStart = 33008;
inline constexpr int kShiftRange = 33009;
inline constexpr int kEndBack = 33010;
inline constexpr int kSetEnd = 33011;
inline constexpr int kPlayStop = 33012;
inline constexpr int kBackToRangeStart = 33013;
inline constexpr int kPreviousFile = 33014;
inline constexpr int kNextFile = 33015;
inline constexpr int kTestMode = 33016;
inline constexpr int kEditModelAnswer = 33017;
inline constexpr int kSaveModelAnswer = 33018;
inline constexpr int kLoadModelAnswer = 33019;
inline constexpr int kHint = 33020;
inline constexpr int kClearInput = 33021;
inline constexpr int kSaveRange = 33022;
inline constexpr int kDeleteFile = 33023;
inline constexpr int kPasteInput = 33024;
inline constexpr int kCopyInput = 33025;
inline constexpr int kJoinRanges = 33026;
inline constexpr int kImportSubtitles = 33040;
inline constexpr int kExportSubtitles = 33041;
inline constexpr int kSplitByPauses = 33042;
inline constexpr int kDrillWeakSentences = 33043;
inline constexpr int kExportRecord = 33044;
inline constexpr int kSpeedUp = 33045;
inline constexpr int kSpeedDown = 33046;
inline constexpr int kHearNextWord = 33050;
// These two lie below the 3304x numbers above, in the gap between kJoinRanges (33026) and
// kImportSubtitles (33040).
inline constexpr int kReadme = 33031;
inline constexpr int kManual = 33032;
// Both ends are included, which gives nine commands. The same numbers are the keys of the scheme
// table and the values stored as the chosen look, so changing them here alone would break that
// match.
inline constexpr int kStyleFirst = 111;
inline constexpr int kStyleLast = 119;
inline constexpr int kVersion = 57664;
inline constexpr int kExit = 57665;
// Both ends are included, so the range holds 36000 - 35001 + 1 = 1000 ids. No single command may
// be given a number inside it.
inline constexpr int kFavoriteFirst = 35001;
inline constexpr int kFavoriteLast = 36000;
} // namespace Command
