#include "speech_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

std::optional<SpokenSentence> SpeakWithFestival(const QString& dir, const QString& name,
                                                const QString& text, const char* voice) {
    if (QStandardPaths::findExecutable(QStringLiteral("festival")).isEmpty()) return std::nullopt;
    SpokenSentence spoken{QDir(dir).filePath(name), {}};
    const QString script = QDir(dir).filePath(name + QStringLiteral(".scm"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly)) return std::nullopt;
    file.write(QStringLiteral("(%1)\n"
                              "(set! utt (utt.synth (Utterance Text \"%2\")))\n"
                              "(utt.save.wave utt \"%3\" 'riff)\n"
                              "(mapcar (lambda (w) (format t \"%s %f %f\\n\" (item.name w)"
                              " (item.feat w \"word_start\") (item.feat w \"word_end\")))"
                              " (utt.relation.items utt 'Word))\n")
                   .arg(QLatin1String(voice), text, spoken.path)
                   .toUtf8());
    file.close();
    QProcess festival;
    festival.start(QStringLiteral("festival"), {QStringLiteral("-b"), script});
    if (!festival.waitForFinished(60000) || festival.exitCode() != 0) return std::nullopt;
    const QStringList lines =
        QString::fromUtf8(festival.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(u' ');
        if (fields.size() != 3) continue;
        spoken.words.append({fields[0], fields[1].toDouble(), fields[2].toDouble()});
    }
    if (spoken.words.isEmpty() || !QFileInfo(spoken.path).isFile()) return std::nullopt;
    return spoken;
}
