#pragma once
// The frame's colour schemes, chosen by the command numbers 111-119.

#include <QString>

inline constexpr int kFirstOfferedStyle = 114;
// The menu text of an offered style (114-119).
QString VisualStyleName(int style);
// Draws the whole program in the scheme; unknown numbers fall back to 114.
void ApplyVisualStyle(int style);
