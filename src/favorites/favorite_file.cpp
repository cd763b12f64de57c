/*
 * Converts between the text of the favorites file and its records. Reading takes name, path and
 * flag in turn, each helper moving one shared position past what it consumed, and stops at the
 * first line that does not fit. Writing puts the same three fields in the same order, so both
 * directions must change together.
 */
#include "favorites/favorite_file.h"

#include "platform/utf16_text_file.h"

#include <optional>

namespace {

// Takes a field that ends at the separator, at most `longest` code units,
// from `at`; moves `at` past the separator. Nothing when the line is malformed.
std::optional<QString> TakeField(QStringView text, qsizetype& at, qsizetype longest) {
    // The separator is looked for before the length is checked, so a name of exactly 255 code
    // units followed by a separator is accepted, and one of 256 is not.
    const qsizetype start = at;
    while (at < text.size()) {
        if (text.mid(at).startsWith(kFieldSeparator)) {
            const QString field = text.mid(start, at - start).toString();
            at += kFieldSeparator.size();
            return field;
        }
        ++at;
        if (at - start > longest) return std::nullopt;
    }
    return std::nullopt;
}

// The subfolder flag: at most one character before the line feed.
std::optional<QString> TakeSub(QStringView text, qsizetype& at) {
    // "1" and an empty flag pass; "10" fails at its second character, before any line feed is
    // reached.
    const qsizetype start = at;
    while (at < text.size()) {
        if (text[at] == u'\n') {
            const QString field = text.mid(start, at - start).toString();
            ++at;
            return field;
        }
        ++at;
        if (at - start > kLongestFavoriteSub) return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

FavoriteFileContent ParseFavorites(QStringView fileText) {
    const TextUpToNul cut = CutAtNul(fileText);
    const QStringView text = cut.text;
    FavoriteFileContent content;
    qsizetype at = 0;
    while (at < text.size()) {
        favlist record;
        // Each field is read only if the one before succeeded, so a single test of `sub` covers
        // the whole line. An incomplete record is never appended.
        std::optional<QString> disp = TakeField(text, at, kLongestFavoriteDisp);
        std::optional<QString> fullpath =
            disp ? TakeField(text, at, kLongestFavoritePath) : std::nullopt;
        std::optional<QString> sub = fullpath ? TakeSub(text, at) : std::nullopt;
        if (!sub) {
            content.malformed = true;
            break;
        }
        content.records.append({std::move(*disp), std::move(*fullpath), std::move(*sub)});
    }
    // Text after the U+0000 marks the content malformed, but the records read before it are kept.
    content.malformed = content.malformed || cut.cutShort;
    return content;
}

QString FavoritesText(const QList<favlist>& records) {
    QStringList lines;
    lines.reserve(records.size());
    for (const favlist& record : records)
        lines.append(record.disp + kFieldSeparator + record.fullpath + kFieldSeparator +
                     record.sub);
    return JoinRecords(lines);
}
