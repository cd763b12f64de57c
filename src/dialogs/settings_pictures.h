#pragma once
// The three pictures of the settings dialog, drawn off-screen at fixed sizes:
// the colour palette, the colour sample (text colour square in front of the
// background square) and the preview of the dictation text.

#include "dialogs/settings_draft.h"

#include <QColor>
#include <QImage>
#include <QSize>

inline constexpr QSize kPalettePictureSize{170, 23};
inline constexpr QSize kColourSamplePictureSize{24, 23};

// `face` fills what lies behind the cells.
QImage DrawPalettePicture(const PaletteColours& colours, QColor face);
QImage DrawColourSamplePicture(QColor text, QColor back, QColor face);

// Fills the preview with the background colour and writes the preview text
// from its top-left corner, bold, in the draft's face, size and text colour.
// Text larger than the picture is drawn whole at a smaller scale.
// A face that is not installed is replaced as the dictation view replaces it,
// so the preview shows what the learner will see.
void DrawPreviewPicture(QImage& picture, const SettingsDraft& draft);
