#pragma once
// HTML character references ("&amp;", "&hellip;", "&#x26;"), read as the HTML
// standard reads them in text: every named reference of its table (the legacy
// ones such as "&amp" also without their ";", the longest name that matches
// winning), and numeric ones with or without ";".

#include <QString>
#include <QStringView>

#include <optional>

struct CharacterReference {
    QString text;         // the one or two characters it stands for
    qsizetype length = 0; // code units read, from the "&" on
};

// The reference at the start of `text` (which starts with "&"), or nothing
// when no reference starts there and the "&" is text. A numeric reference to
// 0, a surrogate or beyond U+10FFFF stands for U+FFFD, one to 0x80-0x9F for
// the windows-1252 character of that byte.
std::optional<CharacterReference> ReadCharacterReference(QStringView text);
