#pragma once
// Where each word of a sentence lies in its medium.

#include "base/media_time.h"

#include <QList>
#include <QString>

struct WordTime {
    QString word;
    MediaTime start = 0; // 100 ns, in the medium
    MediaTime end = 0;
    // Spread by its letters over the range, not heard: the sentence could not
    // be aligned.
    bool approximate = false;

    friend bool operator==(const WordTime&, const WordTime&) = default;
};

using WordTimes = QList<WordTime>;
