#pragma once
// Envelopes of whole media kept in the user's cache folder, so that a medium
// opened again needs no pass over its sound:
//
//     ~/.cache/kestova/Talvane/envelopes/<key>.env
//
// The key is MediumCacheKey's (file_fingerprint.h),
// "<size>-<device>-<inode>-<modified>-<hash>": the medium's size in
// bytes, the device and inode it lies at, the time it was last modified
// (nanoseconds since 1970) and the SHA-1, in hex, of its first and last 64 KiB;
// a medium that changes gets a new entry, and two files never share one. Only
// an envelope that reached the medium's end is kept. An entry holds, with
// every number little-endian:
//
//     offset  bytes  what
//     0       4      "TVEN"
//     4       2      format version, 2
//     6       2      length of a block in milliseconds, 10
//     8       8      block count N
//     16      2 N    each block's peak level byte, then its RMS level byte
//
// and nothing after. An entry that is not exactly that (another magic,
// version or block length, short, long) is deleted and taken as absent: the
// pass makes it again. Entries are written whole through a temporary file.
// Version 1 measured the sound resampled to 8 kHz, which left out all that lay
// above 4 kHz (the hiss of an "s" among it): such an entry is made again.

#include "analysis/envelope.h"

#include <QString>

#include <optional>

class EnvelopeCache {
  public:
    explicit EnvelopeCache(QString folder = DefaultFolder());

    // "envelopes" in the application's cache folder.
    static QString DefaultFolder();

    QString EntryPath(const QString& key) const;
    // The envelope kept under `key`, complete; nothing when there is none.
    std::optional<Envelope> Load(const QString& key) const;
    // Keeps a complete envelope under `key`; false when it could not be written.
    bool Save(const QString& key, const Envelope& envelope) const;

  private:
    QString m_folder;
};
