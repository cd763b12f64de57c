/*
 * Carries the settings dialog's values between the settings store and a SettingsDraft, and holds
 * the rules for faces, sizes, colours and palette hits that need no window. Reading turns stored
 * numbers into colours and replaces an unusable face or size; storing reverses the colour
 * conversion and writes every field. Each setting read must therefore have its matching write, or
 * a change made in the dialog is lost. The functions keep no state between calls.
 */
#include "dialogs/settings_draft.h"

#include "platform/settings_store.h"

// A replacement face or size goes only into the draft here; it reaches the store when
// StoreSettingsDraft writes that draft.
SettingsDraft ReadSettingsDraft(const QStringList& fontFamilies) {
    SettingsDraft draft;
    draft.subSeek = IsOne(Setting::kSubSeek);
    draft.speedChange = IsOne(Setting::kSpeedChange);
    draft.titleCaption = IsOne(Setting::kTitleCaption);
    draft.modelOverwrite = IsOne(Setting::kModelOverwrite);
    draft.sentenceNext = IsOne(Setting::kSentenceNext);
    draft.nonLetterNoMiss = IsOne(Setting::kNonLetterNoMiss);
    draft.fontName = ChooseDictationFont(fontFamilies, ReadSetting(Setting::kDictationFont));
    draft.fontSize = ChooseDictationFontSize(ReadSetting(Setting::kDictationFontSize));
    draft.backColour = ColourFromBgr(ReadSetting(Setting::kBackColour));
    draft.textColour = ColourFromBgr(ReadSetting(Setting::kTextColour));
    draft.effectSet = ReadSetting(Setting::kEffect);
    draft.drill = ReadDrillSettings();
    return draft;
}

void StoreSettingsDraft(const SettingsDraft& draft) {
    WriteSetting(Setting::kSubSeek, draft.subSeek ? 1 : 0);
    WriteSetting(Setting::kSpeedChange, draft.speedChange ? 1 : 0);
    WriteSetting(Setting::kTitleCaption, draft.titleCaption ? 1 : 0);
    WriteSetting(Setting::kModelOverwrite, draft.modelOverwrite ? 1 : 0);
    WriteSetting(Setting::kSentenceNext, draft.sentenceNext ? 1 : 0);
    WriteSetting(Setting::kNonLetterNoMiss, draft.nonLetterNoMiss ? 1 : 0);
    WriteSetting(Setting::kDictationFont, draft.fontName);
    WriteSetting(Setting::kDictationFontSize, draft.fontSize);
    WriteSetting(Setting::kBackColour, BgrFromColour(draft.backColour));
    WriteSetting(Setting::kTextColour, BgrFromColour(draft.textColour));
    WriteSetting(Setting::kEffect, draft.effectSet);
    StoreDrillSettings(draft.drill);
}

// The first match wins, even over a later exact one: "arial" against "Calibri", "Arial Black",
// "Arial" gives row 1.
int FirstRowStartingWith(const QStringList& entries, const QString& text) {
    for (qsizetype row = 0; row < entries.size(); ++row) {
        if (entries[row].startsWith(text, Qt::CaseInsensitive)) return static_cast<int>(row);
    }
    return -1;
}

// Returns the stored spelling, not the list entry it matched, so "arial" stays "arial" beside an
// entry "Arial". The fallback is returned without checking that the list holds it.
QString ChooseDictationFont(const QStringList& fontFamilies, const QString& storedFace) {
    return FirstRowStartingWith(fontFamilies, storedFace) >= 0 ? storedFace
                                                               : kFallbackDictationFont;
}

// Both ends are kept, and sizes outside are replaced rather than clamped: 48 stays 48, but 49
// becomes 11.
int ChooseDictationFontSize(int storedSize) {
    return storedSize >= kSmallestFontSize && storedSize <= kLargestFontSize ? storedSize
                                                                             : kFallbackFontSize;
}

// Row and size differ by a constant, row = size - 4, so size 11 stands in row 7.
QStringList FontSizeEntries() {
    QStringList entries;
    for (int size = kSmallestFontSize; size <= kLargestFontSize; ++size)
        entries << FontSizeEntry(size);
    return entries;
}

QString FontSizeEntry(int size) {
    // The field width of 2 pads one-digit sizes with a leading space, so a lookup by text must use
    // this function too.
    return QStringLiteral("%1").arg(size, 2);
}

// Red sits in the lowest byte: 0x00FF8040 gives red 64, green 128, blue 255. Masking after each
// shift also drops the sign bits of a negative value.
QColor ColourFromBgr(int bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int BgrFromColour(QColor colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

// Only the choice of button is narrowed: 7 selects button 0, while reading and storing the draft
// pass 7 through unchanged.
int EffectRadioIndex(int effectSet) {
    return effectSet == 1 || effectSet == 2 ? effectSet : 0;
}

// The outer index is the row, so a PaletteCell addresses its colour as [row][column];
// DrawPalettePicture draws row 0 above row 1.
PaletteColours DefaultPalette() {
    return {{{QColor(0, 0, 0), QColor(128, 128, 128), QColor(128, 0, 0), QColor(128, 128, 0),
              QColor(0, 128, 0), QColor(0, 128, 128), QColor(0, 0, 128), QColor(128, 0, 128),
              QColor(128, 128, 64), QColor(0, 64, 64), QColor(0, 128, 255), QColor(0, 64, 128),
              QColor(128, 0, 255), QColor(128, 64, 0)},
             {QColor(255, 255, 255), QColor(192, 192, 192), QColor(255, 0, 0), QColor(255, 255, 0),
              QColor(0, 255, 0), QColor(0, 255, 255), QColor(0, 0, 255), QColor(255, 0, 255),
              QColor(255, 255, 128), QColor(0, 255, 128), QColor(128, 255, 255),
              QColor(128, 128, 255), QColor(255, 0, 128), QColor(255, 128, 64)}}};
}

// The picture's cells start 2 pixels into the picture, which sits 2 pixels into
// the box, and repeat every 12 pixels (10 of cell, 2 of gap); row 0 lies at
// 3..13 and row 1 at 14..24 from the box's top.
std::optional<PaletteCell> PaletteHitTest(QPoint point) {
    const int dy = point.y();
    const int dx = point.x() - 4;
    // A negative dx must be rejected before the division, since -1 / 12 truncates to 0 and would
    // hit column 0. A press at (30, 15) has dx 26 and gives row 1, column 2; y 13, the gap under
    // row 0, still counts for row 0, and y 24 is outside.
    if (dy < 3 || dy > 23 || dx < 0 || dx >= 12 * kPaletteColumns) return std::nullopt;
    return PaletteCell{dy >= 14 ? 1 : 0, dx / 12};
}

QString PreviewText() {
    return QStringLiteral("Suzanne would have been paying some of the money.\n"
                          "would [wəd] 弱形 / [wúd] 強形   have [həv] 弱形 / [hǽv] 強形\n"
                          "スザンウダヴビンペイイン・・・");
}
