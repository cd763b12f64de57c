#pragma once
// The favorites file "favlist.txt" in the data folder: UTF-16LE text (FF FE
// written, accepted without it, and UTF-8 from a text editor read too), one
// line per favorite in storage order:
//
//     <disp>●御●目●<fullpath>●御●目●<sub>U+000A
//
// The reader walks the text code unit by code unit, field after field: a
// field ends only at the full separator (or, for `sub`, at the line feed), so
// a line feed inside a name or a path (a Linux folder may have one in its
// name) stays part of it and the file reads back as it was written.

#include <QList>
#include <QString>
#include <QStringView>

// One favorite: a folder or a single media file under a display name.
struct favlist {
    QString disp;     // the display name
    QString fullpath; // the folder or file
    QString sub;      // "1" open with subfolders, "0" this folder only (files always "0")

    friend bool operator==(const favlist&, const favlist&) = default;
};

// What the reader takes at most: a longer field makes the line malformed.
inline constexpr qsizetype kLongestFavoriteDisp = 255;
inline constexpr qsizetype kLongestFavoritePath = 511;
inline constexpr qsizetype kLongestFavoriteSub = 1;

struct FavoriteFileContent {
    QList<favlist> records; // the lines read before a malformed one
    bool malformed = false; // reading stopped at a malformed line
};

// Parses the text of a favorites file (without its byte order mark), which
// ends at its first U+0000. A line is malformed when its `disp` runs to 256
// code units or its `fullpath` to 512 without a separator, when its `sub`
// holds more than one character before the line feed, and when the text ends
// anywhere before a line's line feed. Anything after the U+0000 makes the
// file malformed too.
FavoriteFileContent ParseFavorites(QStringView fileText);

// The text of a favorites file holding `records`, without the byte order mark.
QString FavoritesText(const QList<favlist>& records);
