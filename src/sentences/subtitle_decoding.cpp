// Subtitle files come from anywhere: a byte order mark is believed, then
// strict UTF-8, then the legacy encodings of textbook material in a fixed
// order, the first that decodes without error.
//
// Legacy decoders are permissive. ICU's EUC-JP and windows-1252 turn stray
// bytes into C1 control characters without error, and no real text holds
// those: a legacy decoding with one counts as failed. EUC-JP's kana and kanji
// read as CP932 come out, without error, as half-width katakana, which real
// Japanese subtitles hardly use; so CP932 that holds them gives way to EUC-JP
// when EUC-JP reads the bytes too. windows-1252 decodes nearly every byte
// string and so ends the list, and is what remains when nothing reads.

#include "sentences/subtitle_reader.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

const QString kUtf8 = QStringLiteral("UTF-8");
const QString kShiftJis = QStringLiteral("Shift_JIS");
const QString kEucJp = QStringLiteral("EUC-JP");
const QString kUtf16Le = QStringLiteral("UTF-16LE");
const QString kUtf16Be = QStringLiteral("UTF-16BE");

struct Decoding {
    QString text;
    bool error = false;
};

QStringDecoder DecoderFor(const QString& encoding) {
    constexpr auto flags = QStringDecoder::Flag::Stateless;
    if (encoding == kUtf8) return QStringDecoder(QStringConverter::Utf8, flags);
    if (encoding == kUtf16Le) return QStringDecoder(QStringConverter::Utf16LE, flags);
    if (encoding == kUtf16Be) return QStringDecoder(QStringConverter::Utf16BE, flags);
    // ICU's "Shift_JIS" lacks some of the vendor characters that Windows
    // editors write; "windows-31j" is CP932 itself.
    const QString name = encoding == kShiftJis ? QStringLiteral("windows-31j") : encoding;
    return QStringDecoder(name.toLatin1().constData(), flags);
}

Decoding Decode(QByteArrayView bytes, const QString& encoding) {
    QStringDecoder decoder = DecoderFor(encoding);
    Decoding decoding{decoder(bytes), decoder.hasError()};
    // ICU puts its substitute character U+001A where a byte is undecodable.
    if (decoding.error) decoding.text.replace(QChar(0x1A), QChar::ReplacementCharacter);
    return decoding;
}

bool HasAnyOf(const QString& text, char16_t first, char16_t last) {
    return std::any_of(text.begin(), text.end(),
                       [=](QChar c) { return c.unicode() >= first && c.unicode() <= last; });
}

bool HasHalfWidthKatakana(const QString& text) {
    return HasAnyOf(text, 0xFF61, 0xFF9F);
}

// Strict UTF-8 is believed as it is: a C1 control there is in the text itself.
bool Reads(const Decoding& decoding, const QString& encoding) {
    return !decoding.error && (encoding == kUtf8 || !HasAnyOf(decoding.text, 0x80, 0x9F));
}

std::optional<DecodedText> DecodeByByteOrderMark(QByteArrayView bytes) {
    const struct {
        QByteArrayView mark;
        const QString& encoding;
    } marks[] = {{"\xEF\xBB\xBF", kUtf8}, {"\xFF\xFE", kUtf16Le}, {"\xFE\xFF", kUtf16Be}};
    for (const auto& [mark, encoding] : marks)
        if (bytes.startsWith(mark))
            return DecodedText{Decode(bytes.sliced(mark.size()), encoding).text, encoding};
    return std::nullopt;
}

DecodedText DecodeByGuess(QByteArrayView bytes) {
    const QStringList encodings = SubtitleEncodings();
    for (const QString& encoding : encodings) {
        const Decoding decoding = Decode(bytes, encoding);
        if (!Reads(decoding, encoding)) continue;
        if (encoding == kShiftJis && HasHalfWidthKatakana(decoding.text)) {
            const Decoding euc = Decode(bytes, kEucJp);
            if (Reads(euc, kEucJp)) return {euc.text, kEucJp};
        }
        return {decoding.text, encoding};
    }
    return {Decode(bytes, encodings.last()).text, encodings.last()};
}

} // namespace

QStringList SubtitleEncodings() {
    return {kUtf8, kShiftJis, kEucJp, QStringLiteral("GB18030"), QStringLiteral("windows-1252")};
}

DecodedText DecodeSubtitleBytes(const QByteArray& bytes, const QString& encoding) {
    const bool known =
        SubtitleEncodings().contains(encoding) || encoding == kUtf16Le || encoding == kUtf16Be;
    if (known) return {Decode(bytes, encoding).text, encoding};
    if (std::optional<DecodedText> marked = DecodeByByteOrderMark(bytes)) return *marked;
    return DecodeByGuess(bytes);
}
