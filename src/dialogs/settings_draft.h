#pragma once
// What the settings dialog edits, without the dialog: the learner's options,
// the effect set and the look of the dictation text, read from the settings
// with their fallbacks, and stored in one step when the dialog ends with OK.
// The palette and its hit test live here too, so that they can be checked
// without a window.

#include "drill/drill_plan.h"

#include <QColor>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The face used when the stored one is not in the font list.
inline const QString kFallbackDictationFont = QStringLiteral("Comic Sans MS");
// The size list runs from 4 to 48 points; other stored sizes become 11.
inline constexpr int kSmallestFontSize = 4;
inline constexpr int kLargestFontSize = 48;
inline constexpr int kFallbackFontSize = 11;

struct SettingsDraft {
    // The options.
    bool subSeek = true;
    bool speedChange = false;
    bool titleCaption = false;
    bool modelOverwrite = true;
    bool sentenceNext = true;
    bool nonLetterNoMiss = false;
    // 0 gunshot, 1 drum, 2 none; any other stored value is kept as it is.
    int effectSet = 0;
    QString fontName = kFallbackDictationFont;
    int fontSize = 20;
    QColor textColour = Qt::black;
    QColor backColour = Qt::white;
    DrillSettings drill;
};

// Reads every value of the draft, storing the defaults of missing ones.
// `fontFamilies` is the font list: a face that begins no entry of it (ignoring
// case) becomes "Comic Sans MS"; a size outside 4..48 becomes 11.
SettingsDraft ReadSettingsDraft(const QStringList& fontFamilies);

// Stores the whole draft: the options as 1 / 0, the face, the size, the
// colours as 0x00BBGGRR and the effect set. The caller then applies it.
void StoreSettingsDraft(const SettingsDraft& draft);

// The first entry of `entries` that begins with `text` ignoring case; -1 when none.
int FirstRowStartingWith(const QStringList& entries, const QString& text);

// The face the dialog starts with: the stored face when it begins an entry.
QString ChooseDictationFont(const QStringList& fontFamilies, const QString& storedFace);
// The size the dialog starts with: the stored size when the size list holds it.
int ChooseDictationFontSize(int storedSize);

// The size list: " 4", " 5", …, "48" (two characters each).
QStringList FontSizeEntries();
// The size list's entry of `size`.
QString FontSizeEntry(int size);

// Colours are stored as 0x00BBGGRR; the top byte is ignored.
QColor ColourFromBgr(int bgr);
int BgrFromColour(QColor colour);

// The radio button of an effect set: 1 drum, 2 none, gunshot for every other value.
int EffectRadioIndex(int effectSet);

// The colour palette: two rows of 14 cells.
inline constexpr int kPaletteRows = 2;
inline constexpr int kPaletteColumns = 14;
using PaletteColours = std::array<std::array<QColor, kPaletteColumns>, kPaletteRows>;
PaletteColours DefaultPalette();

struct PaletteCell {
    int row = 0;
    int column = 0;
    friend bool operator==(const PaletteCell&, const PaletteCell&) = default;
};

// The cell under a press at `point`, given relative to the top-left corner of
// the palette box (the palette picture sits 2 pixels in). A press in the gap
// right of a cell, or just below it, counts for that cell.
std::optional<PaletteCell> PaletteHitTest(QPoint point);

// The three lines of the preview: the sentence, the weak and strong forms of
// "would" and "have", and how the sentence's start sounds when spoken fast.
QString PreviewText();
