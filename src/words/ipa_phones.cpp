#include "words/ipa_phones.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {

// Longest symbols first: a diphthong or affricate before its parts.
constexpr std::array<std::pair<const char16_t*, const char*>, 52> kSymbols{{
    {u"tʃ", "CH"}, {u"dʒ", "JH"}, {u"aɪ", "AY"}, {u"aʊ", "AW"}, {u"ɔɪ", "OY"}, {u"eɪ", "EY"},
    {u"oʊ", "OW"}, {u"əʊ", "OW"}, {u"ɜː", "ER"}, {u"ɚ", "ER"},  {u"ɝ", "ER"},  {u"iː", "IY"},
    {u"uː", "UW"}, {u"ɑː", "AA"}, {u"ɔː", "AO"}, {u"oː", "OW"}, {u"ɪ", "IH"},  {u"ᵻ", "IH"},
    {u"ɛ", "EH"},  {u"æ", "AE"},  {u"ʌ", "AH"},  {u"ə", "AH"},  {u"ɐ", "AH"},  {u"ʊ", "UH"},
    {u"ɑ", "AA"},  {u"ɒ", "AA"},  {u"ɔ", "AO"},  {u"i", "IY"},  {u"u", "UW"},  {u"e", "EH"},
    {u"o", "OW"},  {u"a", "AA"},  {u"ɾ", "T"},   {u"θ", "TH"},  {u"ð", "DH"},  {u"ʃ", "SH"},
    {u"ʒ", "ZH"},  {u"ŋ", "NG"},  {u"ɹ", "R"},   {u"r", "R"},   {u"ɫ", "L"},   {u"j", "Y"},
    {u"ɡ", "G"},   {u"h", "HH"},  {u"x", "HH"},  {u"p", "P"},   {u"b", "B"},   {u"t", "T"},
    {u"d", "D"},   {u"k", "K"},   {u"g", "G"},   {u"f", "F"},
}};

// Symbols whose phone is their own letter in capitals.
constexpr std::u16string_view kPlain = u"vszmnlw";

// Marks that carry no phone: stress, length, syllable breaks, the glottal
// stop, syllabic and tie marks, spaces between the parts of a compound.
constexpr std::u16string_view kSilent = u"ˈˌː.-ʔ \u0329\u0361\u200d";

} // namespace

std::optional<QString> IpaToPhones(const QString& ipa) {
    QStringList phones;
    const QStringView text(ipa.trimmed());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (kSilent.find(c.unicode()) != std::u16string_view::npos) {
            ++i;
            continue;
        }
        if (kPlain.find(c.unicode()) != std::u16string_view::npos) {
            phones.append(QString(c.toUpper()));
            ++i;
            continue;
        }
        bool found = false;
        for (const auto& [symbol, phone] : kSymbols) {
            const QStringView s(symbol);
            if (text.mid(i).startsWith(s)) {
                phones.append(QString::fromLatin1(phone));
                i += s.size();
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    if (phones.isEmpty()) return std::nullopt;
    return phones.join(u' ');
}
