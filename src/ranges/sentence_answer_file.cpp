/*
 * Turns sentence answers into tab-separated UTF-8 lines and back. SentenceAnswersBytes sends each
 * sentence through Escaped, so no raw tab or line break is left in it; ParseSentenceAnswers can
 * therefore split into lines and fields first and call Unescaped on the sentence last.
 */
#include "ranges/sentence_answer_file.h"

#include <optional>

namespace {

const QString kHeader =
    QStringLiteral("# Talvane sentence answers: start<TAB>end<TAB>sentence, times in 100 ns\n");

// Carriage returns are dropped, so a CR LF pair comes back as a plain line feed.
QString Escaped(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\') {
            escaped += u"\\\\";
        } else if (c == u'\t') {
            escaped += u"\\t";
        } else if (c == u'\n') {
            escaped += u"\\n";
        } else if (c != u'\r') {
            escaped += c;
        }
    }
    return escaped;
}

// A backslash before anything else stands for itself.
QString Unescaped(QStringView text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Pairs are consumed from left to right, so an escaped backslash followed by "n" yields a
        // backslash and an "n", not a line break. A lone backslash at the end is kept.
        if (c != u'\\' || i + 1 == text.size()) {
            plain += c;
            continue;
        }
        const QChar next = text[++i];
        if (next == u't') {
            plain += u'\t';
        } else if (next == u'n') {
            plain += u'\n';
        } else {
            if (next != u'\\') plain += u'\\';
            plain += next;
        }
    }
    return plain;
}

std::optional<MediaTime> TimeField(QStringView field) {
    bool ok = false;
    const MediaTime time = field.trimmed().toLongLong(&ok);
    return ok ? std::optional(time) : std::nullopt;
}

} // namespace

SentenceAnswersContent ParseSentenceAnswers(QStringView text) {
    SentenceAnswersContent content;
    for (QStringView line : text.split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype firstTab = line.indexOf(u'\t');
        const qsizetype secondTab = firstTab < 0 ? -1 : line.indexOf(u'\t', firstTab + 1);
        // Both fields are cut before the tabs are known to exist; the secondTab test below rejects
        // such lines. In "10<TAB>20<TAB>x" the tabs are at 2 and 5, so the end field is mid(3, 2),
        // "20".
        const std::optional<MediaTime> start = TimeField(line.left(firstTab));
        const std::optional<MediaTime> end =
            TimeField(line.mid(firstTab + 1, secondTab - firstTab - 1));
        if (secondTab < 0 || !start || !end) {
            ++content.malformedLines;
            continue;
        }
        content.answers.append({*start, *end, Unescaped(line.mid(secondTab + 1))});
    }
    return content;
}

QByteArray SentenceAnswersBytes(const QList<SentenceAnswer>& answers) {
    QString text = kHeader;
    for (const SentenceAnswer& answer : answers) {
        text += QString::number(answer.start) + u'\t' + QString::number(answer.end) + u'\t' +
                Escaped(answer.text) + u'\n';
    }
    return text.toUtf8();
}
