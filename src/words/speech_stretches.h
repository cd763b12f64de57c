#pragma once
// Cuts a medium's mono 16-bit samples (16 kHz as SoundDecoder's Speech format
// makes them, or the rate of the first chunk) into the stretches that are
// wanted, handing each over whole as soon as the sound has passed its end;
// only what a stretch still waiting needs is kept, so a whole medium never
// stays in memory.

#include "base/media_time.h"
#include "platform/sound_decoder.h"

#include <QList>

#include <functional>
#include <span>

class SpeechStretches {
  public:
    struct Stretch {
        MediaTime start = 0;
        MediaTime end = 0;
    };
    // The samples of the wanted stretch at `index`, the first of them at
    // `start`; cut short when the medium ends inside the stretch.
    using Ready =
        std::function<void(qsizetype index, std::span<const qint16> samples, MediaTime start)>;

    SpeechStretches(QList<Stretch> wanted, Ready ready);

    void Add(const SoundChunk& chunk);
    // Whether Add would keep any of a chunk's frames; when not, Skip counts
    // them alone, so a chunk no stretch wants need not be made mono first.
    bool Wants(const SoundChunk& chunk) const;
    void Skip(const SoundChunk& chunk);
    // The medium ended: the stretches not yet handed over get what there is.
    void Finish();
    // Of the samples handed over.
    int Rate() const { return m_rate; }

  private:
    MediaTime TimeOf(qint64 sample) const;
    qint64 SampleAt(MediaTime time) const;
    void HandOver(bool all);

    QList<Stretch> m_wanted;
    QList<qsizetype> m_waiting; // indices into m_wanted by start, not yet handed over
    Ready m_ready;
    int m_rate = 0;         // 0 before the first chunk
    MediaTime m_origin = 0; // the time of the medium's first sample
    qint64 m_kept = 0;      // the number of m_samples' first sample since the origin
    QList<qint16> m_samples;
};
