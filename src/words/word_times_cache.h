#pragma once
// The word times of a medium's sentences kept in the user's cache folder,
// beside the envelopes, so that a medium opened again needs no alignment:
//
//     ~/.cache/kestova/Talvane/words/<key>.json
//
// The key is the medium's, as the envelope cache makes it (a medium that
// changes gets a new entry). An entry holds one JSON object:
//
//     {"aligner": 1,
//      "sentences": [{"start": 12000000, "end": 31000000, "text": "Good morning.",
//                     "words": [["Good", 12400000, 14100000, false], …]}, …]}
//
// times in 100 ns, the flag telling a word spread by letters. A sentence is
// found again only by its range's start, end and text all alike, so a range
// whose times or text change is aligned again. An entry of another aligner
// version, or one that cannot be read, is taken as empty. Entries are written
// whole through a temporary file.

#include "words/medium_alignment.h"
#include "words/word_times.h"

#include <QList>
#include <QString>

#include <optional>

struct AlignedSentence {
    SentenceToAlign sentence;
    WordTimes words;
};

using AlignedSentences = QList<AlignedSentence>;

// The words of `sentence` among `known`, when it is there.
std::optional<WordTimes> FindWords(const AlignedSentences& known, const SentenceToAlign& sentence);

class WordTimesCache {
  public:
    explicit WordTimesCache(QString folder = DefaultFolder());

    // "words" in the application's cache folder.
    static QString DefaultFolder();

    QString EntryPath(const QString& key) const;
    AlignedSentences Load(const QString& key) const;
    bool Save(const QString& key, const AlignedSentences& sentences) const;

  private:
    QString m_folder;
};
