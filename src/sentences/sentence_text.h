#pragma once
// Sentence texts joined in place, so that joining many cues stays linear.

#include <QString>
#include <QStringView>

// Appends `more` to `text` by the rule of JoinSentenceText.
void AppendSentenceText(QString& text, QStringView more);
