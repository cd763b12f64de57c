#pragma once
// Every setting of the program with its kind and default, named once here.
// Read and written through platform/settings_store.h.

#include <QString>

struct NumberSetting {
    const char16_t* name;
    int defaultValue;
};

// Text settings whose default is computed (the desktop folder) give a function.
struct TextSetting {
    const char16_t* name;
    QString (*defaultValue)();
};

namespace Setting {
QString NoText();
QString DesktopFolder();

inline constexpr NumberSetting kRepType{u"reptype", 1};
inline constexpr NumberSetting kSkip{u"skip", 3};
inline constexpr NumberSetting kFileVolume{u"f-vol", 50};
// 17 dB below full volume: the loudest effect (0.8 of full scale) then peaks
// at 0.11, so it can sound over speech that reaches 0.89 without clipping.
inline constexpr NumberSetting kEffectVolume{u"e-vol", 33};
inline constexpr NumberSetting kSpeedChange{u"spdchg", 0};
inline constexpr NumberSetting kTitleCaption{u"titlecap", 0};
inline constexpr NumberSetting kModelOverwrite{u"modelor", 1};
inline constexpr NumberSetting kSubSeek{u"subseek", 1};
inline constexpr NumberSetting kLastSubSeek{u"lastsubseek", 1};
inline constexpr TextSetting kLastPath{u"lastpath", &NoText};
inline constexpr TextSetting kOpenFolder{u"open", &DesktopFolder};
inline constexpr NumberSetting kDeleteAllowed{u"delok", 0};
inline constexpr TextSetting kMovePath{u"movepath", &DesktopFolder};
inline constexpr NumberSetting kLooks{u"looks", 114};
inline constexpr NumberSetting kVersion{u"version", 0};
inline constexpr TextSetting kDictationFont{u"dectfont",
                                            [] { return QStringLiteral("Comic Sans MS"); }};
inline constexpr NumberSetting kDictationFontSize{u"dectfsize", 20};
inline constexpr NumberSetting kBackColour{u"backcl", 16777215};
inline constexpr NumberSetting kTextColour{u"strcl", 0};
inline constexpr NumberSetting kEffect{u"effect", 0};
inline constexpr NumberSetting kPageMovesFile{u"smove", 0};
inline constexpr NumberSetting kEditorX{u"ansdlgx", 100};
inline constexpr NumberSetting kEditorY{u"ansdlgy", 100};
inline constexpr NumberSetting kEditorWidth{u"ansdlgxs", 300};
inline constexpr NumberSetting kEditorHeight{u"ansdlgys", 300};
inline constexpr TextSetting kEditorFont{u"mefn", [] { return QStringLiteral("ＭＳ ゴシック"); }};
inline constexpr NumberSetting kEditorFontSize{u"mefs", 10};
// Test mode on a sentence: its last letter selects and plays the next range.
inline constexpr NumberSetting kSentenceNext{u"sentnext", 1};
// Test mode lets a wrong key other than a letter go without a miss, as a space.
inline constexpr NumberSetting kNonLetterNoMiss{u"nonletterok", 0};
// Sentences from subtitles: sound kept before and after each cue (ms), and
// whether a cue cut off mid-sentence joins the next.
inline constexpr NumberSetting kSubtitlePadBefore{u"subpadbefore", 100};
inline constexpr NumberSetting kSubtitlePadAfter{u"subpadafter", 300};
inline constexpr NumberSetting kSubtitleJoin{u"subjoin", 0};
// Sentences by pauses: a transcript read one sentence per line.
inline constexpr NumberSetting kTranscriptLines{u"transcriptlines", 0};
// Drill mode: each range played "drillrep" times (0: until the learner moves
// on), repeat k at the k-th speed of "drillspeeds" (percent), a pause between
// repeats of "drillpause" ms or "drillpauserate" percent of the range's length,
// held while the learner types, or a wait for F9 / Insert instead. The drill's
// speeds apply whether or not "spdchg" lets the slider change the speed.
inline constexpr NumberSetting kDrillRepeats{u"drillrep", 3};
inline constexpr TextSetting kDrillSpeeds{u"drillspeeds",
                                          [] { return QStringLiteral("75,100,100"); }};
inline constexpr NumberSetting kDrillPause{u"drillpause", 1000};
inline constexpr NumberSetting kDrillPauseRate{u"drillpauserate", 0};
inline constexpr NumberSetting kDrillHoldTyping{u"drillholdtyping", 1};
inline constexpr NumberSetting kDrillWait{u"drillwait", 0};
// The sound's envelope behind the position bar.
inline constexpr NumberSetting kWave{u"wave", 1};
// Each medium opens where the learner left it, typed text included.
inline constexpr NumberSetting kResume{u"resume", 1};

// The settings layout this program writes; older layouts run the first-run set-up.
inline constexpr int kCurrentVersion = 160;
} // namespace Setting
