#pragma once
// The program's icons by resource number: 128 the program (window and task
// bar), 162 "FileList", 164 "Favorite", 165 "Video", 166 "RangeList".

#include <QIcon>

// Every size drawn of icon `number`, so the window system and high-density
// screens pick their own; a null icon for a number that has none.
QIcon AppIcon(int number);
