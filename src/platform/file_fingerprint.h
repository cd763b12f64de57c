#pragma once
// What tells one medium from another without reading it whole: the SHA-1 of
// its first and last 64 KiB, and where it lies on its disk. The caches of a
// medium's analysis (its envelope, its word times) key their entries with
// both, so that two files that differ anywhere never share one; the practice
// record finds a medium whose folder was moved by the hash.

#include <QByteArray>
#include <QString>

#include <optional>

// The raw 20-byte hash of the file at `path`; nothing when it is not a
// regular file that can be read.
std::optional<QByteArray> HashOfEnds(const QString& path);

// The file's device, inode and modification time in nanoseconds, as
// "<device>-<inode>-<nanoseconds>": another file, or the same one written
// since, has another. Nothing when there is no file.
std::optional<QString> PlaceStampOf(const QString& path);

// The key of the medium at `path` in the analysis caches: its size, its place
// stamp and its hash; nothing when it is not a regular file that can be read.
std::optional<QString> MediumCacheKey(const QString& mediaPath);
