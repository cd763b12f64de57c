#pragma once
// How the readers make sentence texts: lines cleaned, joined in place (so
// that joining many cues stays linear), and where a sentence ends.

#include <QString>
#include <QStringView>

// Appends `more` to `text` by the rule of JoinSentenceText.
void AppendSentenceText(QString& text, QStringView more);

// A line of text without markup as a sentence's: whitespace runs one space,
// trimmed, control and format characters dropped, half a surrogate pair U+FFFD.
QString PlainLineText(QStringView line);

// Whether `text` ends a sentence: . ! ? 。 ！ ？ 」 at its end, also before a
// closing quote or bracket (`He said "no."`).
bool EndsSentence(QStringView text);
