/*
 * Reads the HTML character reference at the start of a text and gives its characters with the
 * number of code units it took. ReadCharacterReference sends "&#" to Numeric and anything else to
 * Named, which searches a sorted table. Both return nothing when no reference can be read, so the
 * caller can keep the "&" as text.
 */
#include "sentences/character_references.h"

#include <algorithm>

namespace {

// A row of the table. `name` includes the final ";" where the reference needs one, and `second` is
// 0 when there is only one character.
struct NamedReference {
    QStringView name;
    char32_t first;
    char32_t second;
};

#include "named_references.inc"

bool IsAsciiAlphanumeric(QChar c) {
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

// The binary search needs the table sorted by name in QStringView's order. It finds the first name
// not less than the key, which may be a different one, hence the comparison after it.
const NamedReference* FindName(QStringView name) {
    const auto found = std::lower_bound(
        std::begin(kNamedReferences), std::end(kNamedReferences), name,
        [](const NamedReference& reference, QStringView key) { return reference.name < key; });
    if (found == std::end(kNamedReferences) || found->name != name) return nullptr;
    return found;
}

QString TextOf(char32_t first, char32_t second) {
    QString text = QString::fromUcs4(&first, 1);
    if (second != 0) text += QString::fromUcs4(&second, 1);
    return text;
}

std::optional<CharacterReference> Named(QStringView text) {
    // text[0] is the "&".
    qsizetype run = 0;
    while (1 + run < text.size() && run < kLongestReferenceName &&
           IsAsciiAlphanumeric(text[1 + run]))
        ++run;
    if (run == 0) return std::nullopt;
    if (1 + run < text.size() && text[1 + run] == u';') {
        // The name is looked up with its ";". For "&amp;" the run is 3 and the length 5, counting
        // the "&" and the ";".
        if (const NamedReference* found = FindName(text.sliced(1, run + 1)))
            return CharacterReference{TextOf(found->first, found->second), run + 2};
    }
    // Only names without ";" are left: the legacy ones, found by their longest.
    for (qsizetype length = run; length > 0; --length) {
        // "&ampx" fails as "ampx", then matches "amp" with length 4, and the "x" stays in the
        // text.
        if (const NamedReference* found = FindName(text.sliced(1, length)))
            return CharacterReference{TextOf(found->first, found->second), length + 1};
    }
    return std::nullopt;
}

// What the HTML standard makes of the C1 range: the bytes' windows-1252 characters.
char32_t Windows1252(char32_t c) {
    static constexpr char16_t kC1[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    return c >= 0x80 && c <= 0x9F ? kC1[c - 0x80] : c;
}

std::optional<CharacterReference> Numeric(QStringView text) {
    // text starts with "&#".
    qsizetype at = 2;
    const bool hex = at < text.size() && (text[at] == u'x' || text[at] == u'X');
    if (hex) ++at;
    const qsizetype firstDigit = at;
    char32_t value = 0;
    bool tooLarge = false;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0) break;
        // Adding stops once the value is beyond Unicode, so it cannot overflow 32 bits however
        // many digits follow. The digits are still read, so that the length covers them all.
        if (!tooLarge) value = value * (hex ? 16 : 10) + digit;
        tooLarge = tooLarge || value > 0x10FFFF;
    }
    // No digits, as in "&#;" or "&#x", means no reference.
    if (at == firstDigit) return std::nullopt;
    if (at < text.size() && text[at] == u';') ++at;
    if (tooLarge || value == 0 || QChar::isSurrogate(value)) value = QChar::ReplacementCharacter;
    return CharacterReference{TextOf(Windows1252(value), 0), at};
}

} // namespace

std::optional<CharacterReference> ReadCharacterReference(QStringView text) {
    if (text.size() < 2 || text[0] != u'&') return std::nullopt;
    return text[1] == u'#' ? Numeric(text) : Named(text);
}
