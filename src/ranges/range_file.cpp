/*
 * Converts between the text of a range file and its records. ParseRangeText walks the text line by
 * line and checks separators and lengths before ParseTimeText reads the numbers; the first bad
 * field ends reading and is returned with the records before it. RangeFileText puts a line feed
 * after the last record too, since the parser refuses a final line without one.
 */
#include "ranges/range_file.h"

#include "platform/utf16_text_file.h"

#include <limits>

namespace {
constexpr qsizetype kLongestTimeText = 63;

bool IsSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}
} // namespace

MediaTime ParseTimeText(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Counted toward the sign's side, so the smallest value has room.
    constexpr MediaTime kLimit = std::numeric_limits<MediaTime>::max();
    constexpr MediaTime kFloor = std::numeric_limits<MediaTime>::min();
    MediaTime value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        if (negative) {
            if (value < (kFloor + digit) / 10) return kFloor;
            value = value * 10 - digit;
        } else {
            // Tested before multiplying, so `value` itself cannot overflow. At 922337203685477580
            // a 7 still fits and gives the largest value, while an 8 returns kLimit.
            if (value > (kLimit - digit) / 10) return kLimit;
            value = value * 10 + digit;
        }
    }
    return value;
}

RangeFileContent ParseRangeText(QStringView fileText) {
    const TextUpToNul cut = CutAtNul(fileText);
    const QStringView text = cut.text;
    RangeFileContent content;
    const auto fail = [&content](RangeField field) {
        content.malformed = field;
        return content;
    };
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        const qsizetype lineFeed = text.indexOf(u'\n', lineStart);
        const QStringView line =
            text.mid(lineStart, (lineFeed < 0 ? text.size() : lineFeed) - lineStart);

        const qsizetype nameEnd = line.indexOf(kFieldSeparator);
        // A longer name is refused rather than cut: a cut name could equal
        // another, and the next save would change the learner's file.
        if (nameEnd < 0 || nameEnd > kLongestRangeName) return fail(RangeField::Name);
        const qsizetype startBegin = nameEnd + kFieldSeparator.size();
        const qsizetype startEnd = line.indexOf(kFieldSeparator, startBegin);
        if (startEnd < 0 || startEnd == startBegin || startEnd - startBegin > kLongestTimeText)
            return fail(RangeField::Start);
        const qsizetype endBegin = startEnd + kFieldSeparator.size();
        const QStringView endText = line.mid(endBegin);
        // A last line without its line feed fails here even when all three fields are complete.
        // With CR LF line ends the CR stays in endText, where ParseTimeText stops at it.
        if (lineFeed < 0 || endText.isEmpty() || endText.size() > kLongestTimeText)
            return fail(RangeField::End);

        content.records.append({line.left(nameEnd).toString(),
                                ParseTimeText(line.mid(startBegin, startEnd - startBegin)),
                                ParseTimeText(endText)});
        // lineFeed is not negative here, as the check above has returned, so each pass moves
        // forward.
        lineStart = lineFeed + 1;
    }
    // What follows the U+0000 stands where the next line's name begins.
    if (cut.cutShort) content.malformed = RangeField::Name;
    return content;
}

QString RangeFileText(const QList<rangelist>& records) {
    QString text;
    for (const rangelist& record : records) {
        text += record.name;
        text += kFieldSeparator;
        // QString::number writes plain digits in any locale; a group separator would make
        // ParseTimeText stop early.
        text += QString::number(record.start);
        text += kFieldSeparator;
        text += QString::number(record.end);
        text += u'\n';
    }
    return text;
}
