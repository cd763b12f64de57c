#pragma once
// A short lesson with subtitles, and the learner's side of test mode on it.

#include "sentences/subtitle_import_dlg.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class DictationSession;

// Three sentences for a 6-second track.
extern const QByteArray kLessonSrt;

// Every letter of `letters` as the keys bring it: capitals.
void TypeLetters(DictationSession& session, const QString& letters);

// The real subtitle dialog on the request, accepted as it opened.
std::optional<SubtitleImport> AcceptAsShown(const SubtitleImportRequest& request);
