#pragma once
// The range file: UTF-16LE text (FF FE written, accepted without it, and UTF-8
// from a text editor read too), one line per named range in storage order:
//
//     <name>●御●目●<start>●御●目●<end>U+000A
//
// with start and end as plain decimal counts of 100 ns ("%lld"). The reader
// takes each line on its own: a field never runs on into the next line.

#include "base/media_time.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The longest name a record holds, as long as the text entry dialog lets one be.
inline constexpr qsizetype kLongestRangeName = 127;

// One named range. Start and end are stored as given: neither is checked
// against the other or against the medium's duration.
struct rangelist {
    QString name;
    MediaTime start = 0;
    MediaTime end = 0;

    friend bool operator==(const rangelist&, const rangelist&) = default;
};

// Which field of a line made the file malformed; its number ends the message
// "ファイルが異常です1" … "3".
enum class RangeField { Name = 1, Start = 2, End = 3 };

struct RangeFileContent {
    QList<rangelist> records;            // the lines read before a malformed one
    std::optional<RangeField> malformed; // set when reading stopped early
};

// Parses the text of a range file (without its byte order mark), which ends
// at its first U+0000. A line is malformed when its name is longer than 127
// characters or has no field separator after it, when its start text has
// more than 63 characters, is empty or has no separator after it, when its
// end text has more than 63 characters or is empty, and when the text ends
// without a line feed. Anything after the U+0000 makes the file malformed at
// the name of the line where it stands.
RangeFileContent ParseRangeText(QStringView fileText);

// The text of a range file holding `records`, without the byte order mark.
QString RangeFileText(const QList<rangelist>& records);

// A time field as the file holds it: leading white space, a sign, then digits
// up to the first character that is not one; no digits give 0, and a number
// beyond 64 bits stops at the largest (or smallest) value.
MediaTime ParseTimeText(QStringView text);
