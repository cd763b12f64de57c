#pragma once
// The valid extension list: which files count as playable media. Entries are
// extensions without their dot, compared case-sensitively; the list may hold
// duplicates and empty entries. Kept in "exlist.txt" in the data folder.

#include "platform/utf16_text_file.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

// The list and how "exlist.txt" was found when the list was read from it, so
// that writing the list back never destroys a file that did not load whole.
struct ExtensionList {
    ExtensionList() = default;
    // A list not read from the file: it is written as it is.
    ExtensionList(std::initializer_list<QString> entries) : entries(entries) {}
    ExtensionList(QStringList entries, ListFileReading file)
        : entries(std::move(entries)), file(std::move(file)) {}

    QStringList entries;
    ListFileReading file;
};

// True when `path` is longer than some entry, ends with it, and has "." before it.
bool HasValidExtension(const QStringList& extensions, const QString& path);

// The list in <dataFolder>/exlist.txt; "wav", "WAV" when there is no such file.
// Failures are reported; the list then holds what was read before the failure.
ExtensionList LoadExtensionList(const QString& dataFolder);

// Writes the list back to <dataFolder>/exlist.txt, creating the data folder
// (one level). A file that did not load whole is left as it is while the list
// is unchanged, and kept as exlist.txt.bak before it is replaced otherwise;
// one read as UTF-8 is kept so before it is first written in the program's form.
void SaveExtensionList(const QString& dataFolder, const ExtensionList& list);
