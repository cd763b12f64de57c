#pragma once
// The valid extension list: which files count as playable media. Entries are
// extensions without their dot, compared case-sensitively; the list may hold
// duplicates and empty entries. Kept in "exlist.txt" in the data folder.

#include <QString>
#include <QStringList>

// True when `path` is longer than some entry, ends with it, and has "." before it.
bool HasValidExtension(const QStringList& extensions, const QString& path);

// The list in <dataFolder>/exlist.txt; "wav", "WAV" when there is no such file.
// Failures are reported; the list then holds what was read before the failure.
QStringList LoadExtensionList(const QString& dataFolder);

// Writes the list to <dataFolder>/exlist.txt, creating the data folder (one level).
void SaveExtensionList(const QString& dataFolder, const QStringList& extensions);
