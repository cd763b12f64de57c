// Subtitle and transcript files come from anywhere. What is certain is taken
// first: a byte order mark, then strict UTF-8 (which legacy text almost never
// is), then UTF-16 without a mark, known by its zero bytes (a subtitle file's
// times and digits are ASCII, and no 8-bit text holds zero bytes). The rest is
// uchardet's guess, which on short subtitle files in Shift_JIS, EUC-JP,
// GB18030, windows-1252 and ISO-8859-1 guessed right more often than trying
// the encodings in a fixed order did. Its answers are kept to the encodings
// of the learner's material: a single French line it may take for
// ISO-8859-13, whose letters then come out wrong where windows-1252 reads
// them right.
//
// ICU's legacy decoders are permissive: EUC-JP and windows-1252 turn stray
// bytes into C1 control characters without error, and no real text holds
// those, so a decoding with one counts as failed.

#include "sentences/subtitle_reader.h"

#include <QStringDecoder>

#include <uchardet.h>

#include <algorithm>
#include <memory>

namespace {

const QString kUtf8 = QStringLiteral("UTF-8");
const QString kShiftJis = QStringLiteral("Shift_JIS");
const QString kEucJp = QStringLiteral("EUC-JP");
const QString kGb18030 = QStringLiteral("GB18030");
const QString kWindows1252 = QStringLiteral("windows-1252");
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

// A legacy decoding with C1 controls failed, whatever the decoder says.
bool Reads(const Decoding& decoding) {
    return !decoding.error && std::none_of(decoding.text.begin(), decoding.text.end(), [](QChar c) {
        return c.unicode() >= 0x80 && c.unicode() <= 0x9F;
    });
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

// UTF-16 without a mark: at least an eighth of the bytes on one side of each
// pair are zero, and at most a tenth as many on the other.
std::optional<QString> Utf16ByZeros(QByteArrayView bytes) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0) return std::nullopt;
    qsizetype zeros[2] = {};
    for (qsizetype i = 0; i < bytes.size(); ++i)
        zeros[i % 2] += bytes[i] == 0 ? 1 : 0;
    const qsizetype pairs = bytes.size() / 2;
    for (const int high : {0, 1}) {
        const qsizetype mostly = zeros[high], other = zeros[1 - high];
        if (mostly * 8 >= pairs && other * 10 <= mostly) return high == 1 ? kUtf16Le : kUtf16Be;
    }
    return std::nullopt;
}

// uchardet's name of the bytes' encoding, or an empty one when it has none.
QString Detected(QByteArrayView bytes) {
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(
        uchardet_new(), &uchardet_delete);
    if (uchardet_handle_data(detector.get(), bytes.data(), static_cast<size_t>(bytes.size())) != 0)
        return {};
    uchardet_data_end(detector.get());
    return QString::fromLatin1(uchardet_get_charset(detector.get()));
}

// The encoding of ours that uchardet's name stands for, or an empty one.
QString OursOf(const QString& detected) {
    const struct {
        QStringView detected;
        const QString& ours;
    } names[] = {{u"ASCII", kUtf8},
                 {u"UTF-8", kUtf8},
                 {u"SHIFT_JIS", kShiftJis},
                 {u"EUC-JP", kEucJp},
                 {u"GB18030", kGb18030},
                 {u"WINDOWS-1252", kWindows1252},
                 {u"ISO-8859-1", kWindows1252}};
    for (const auto& [name, ours] : names)
        if (detected.compare(name, Qt::CaseInsensitive) == 0) return ours;
    return {};
}

DecodedText DecodeByGuess(QByteArrayView bytes) {
    const Decoding utf8 = Decode(bytes, kUtf8);
    if (!utf8.error) return {utf8.text, kUtf8};
    const QString encoding = OursOf(Detected(bytes));
    if (!encoding.isEmpty() && encoding != kUtf8) {
        Decoding decoding = Decode(bytes, encoding);
        if (Reads(decoding)) return {std::move(decoding.text), encoding};
    }
    return {Decode(bytes, kWindows1252).text, kWindows1252};
}

} // namespace

QStringList SubtitleEncodings() {
    return {kUtf8, kShiftJis, kEucJp, kGb18030, kWindows1252, kUtf16Le, kUtf16Be};
}

DecodedText DecodeSubtitleBytes(const QByteArray& bytes, const QString& encoding) {
    if (SubtitleEncodings().contains(encoding)) return {Decode(bytes, encoding).text, encoding};
    if (std::optional<DecodedText> marked = DecodeByByteOrderMark(bytes)) return *marked;
    if (const std::optional<QString> utf16 = Utf16ByZeros(bytes))
        return {Decode(bytes, *utf16).text, *utf16};
    return DecodeByGuess(bytes);
}
