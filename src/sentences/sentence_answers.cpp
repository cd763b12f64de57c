/*
 * Holds answers in memory by their sentence's start and end, and keeps them in a text file with
 * one tab-separated line each. Load reads the file and remembers its path; Set and Put change the
 * list and have Write replace the whole file. Load must come first, since Write fails without a
 * path. When a file could not be read in full, m_keepBeforeWriting makes the next write call
 * KeepBackup before it touches the file.
 */
#include "sentences/sentence_answers.h"

#include "platform/utf16_text_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Starts with "#", so ParseSentenceAnswers skips it when the file is read back.
const QString kHeader =
    QStringLiteral("# Talvane sentence answers: start<TAB>end<TAB>sentence, times in 100 ns\n");

// Keeps an answer on one line and free of tabs. Backslashes are doubled so that a typed "\t" does
// not come back as a tab. Carriage returns are dropped, so "\r\n" comes back as "\n".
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
        if (c != u'\\' || i + 1 == text.size()) {
            plain += c;
            continue;
        }
        // Taking both characters at once matters: in "\\t" the two backslashes give one, and the
        // "t" stays a letter.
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

// Spaces around the number are accepted; an empty field, or a number too large for 64 bits, gives
// nothing.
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
        const std::optional<MediaTime> start = TimeField(line.left(firstTab));
        const std::optional<MediaTime> end =
            TimeField(line.mid(firstTab + 1, secondTab - firstTab - 1));
        // The fields count only if both tabs were found: a line with just a number is malformed
        // even though the number can be read.
        if (secondTab < 0 || !start || !end) {
            ++content.malformedLines;
            continue;
        }
        // All that follows the second tab is the sentence, including any further tabs.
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

void SentenceAnswers::Load(const QString& path) {
    Clear();
    // Set before the file is looked for, so that a first answer can create a file that does not
    // exist yet.
    m_path = path;
    if (!QFileInfo::exists(path)) return;
    const Utf16Text read = ReadUtf16File(path);
    if (read.failure) {
        m_keepBeforeWriting = QFileInfo(path).isFile();
        ReportFileFailure(*read.failure, path);
        return;
    }
    const TextUpToNul text = CutAtNul(read.text);
    SentenceAnswersContent content = ParseSentenceAnswers(text.text);
    m_answers = std::move(content.answers);
    // What was malformed or lay after a NUL is not in `m_answers`, so rewriting the file from
    // memory would lose it.
    m_keepBeforeWriting = content.malformedLines > 0 || text.cutShort;
    if (m_keepBeforeWriting) ReportMalformedFileAt(path);
}

void SentenceAnswers::Clear() {
    m_answers.clear();
    m_path.clear();
    m_keepBeforeWriting = false;
}

// Both times must match exactly. If a loaded file has the same pair twice, the first in the list
// is returned.
std::optional<QString> SentenceAnswers::For(MediaTime start, MediaTime end) const {
    for (const SentenceAnswer& answer : m_answers) {
        if (answer.start == start && answer.end == end) return answer.text;
    }
    return std::nullopt;
}

// Replaces every answer with the same times; an empty text just removes them.
void SentenceAnswers::SetOne(const SentenceAnswer& answer) {
    m_answers.removeIf([&answer](const SentenceAnswer& held) {
        return held.start == answer.start && held.end == answer.end;
    });
    if (!answer.text.isEmpty()) m_answers.append(answer);
}

// The answer is changed in memory even when false is returned, which tells only that the file was
// not written.
bool SentenceAnswers::Set(MediaTime start, MediaTime end, const QString& text) {
    SetOne({start, end, text});
    return Write();
}

bool SentenceAnswers::Put(const QList<SentenceAnswer>& answers, bool replace) {
    if (replace) {
        // A file that did not read whole is kept aside by the write itself.
        if (!m_keepBeforeWriting && QFileInfo(m_path).isFile() && !KeepBackup(m_path)) return false;
        m_answers.clear();
    }
    for (const SentenceAnswer& answer : answers)
        SetOne(answer);
    return Write();
}

bool SentenceAnswers::Write() {
    if (m_path.isEmpty()) return false;
    if (m_keepBeforeWriting) {
        if (!KeepBackup(m_path)) return false;
        // Cleared only once the backup is made, so after a failure the next write tries again.
        m_keepBeforeWriting = false;
    }
    // With no answers left the file is removed rather than written with only its header; a file
    // that is already absent counts as success.
    if (m_answers.isEmpty()) {
        if (!QFileInfo::exists(m_path) || QFile::remove(m_path)) return true;
        ReportFileFailure(FileFailure::Write, m_path);
        return false;
    }
    std::sort(m_answers.begin(), m_answers.end(), [](const auto& a, const auto& b) {
        return std::pair(a.start, a.end) < std::pair(b.start, b.end);
    });
    if (const std::optional<FileFailure> failure =
            WriteWholeFile(m_path, SentenceAnswersBytes(m_answers))) {
        ReportFileFailure(*failure, m_path);
        return false;
    }
    return true;
}
