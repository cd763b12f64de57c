#pragma once
// What tells one medium from another without reading it whole: the SHA-1 of
// its first and last 64 KiB. The envelope cache keys its entries with it and
// the practice record finds a medium whose folder was moved by it.

#include <QByteArray>
#include <QString>

#include <optional>

// The raw 20-byte hash of the file at `path`; nothing when it is not a
// regular file that can be read.
std::optional<QByteArray> HashOfEnds(const QString& path);
