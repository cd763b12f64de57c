#pragma once
// One timed line of a subtitle file: from its start to its end, the text shown.

#include "base/media_time.h"

#include <QList>
#include <QString>

struct SubtitleCue {
    MediaTime start = 0;
    MediaTime end = 0;
    QString text;

    friend bool operator==(const SubtitleCue&, const SubtitleCue&) = default;
};
