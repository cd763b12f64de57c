#pragma once
// The program's settings: named values in one INI file of the user's
// configuration folder (~/.config/kestova/Talvane.conf). Values travel as text;
// a number is a signed 32-bit value held as its decimal text. Nothing is
// cached: every call reads or writes the file. The first write of a run that
// cannot be stored is reported (caption "err"); the program goes on with what
// it holds.

#include "base/settings.h"

#include <QString>

enum class SettingKind { Number, Text };

// Returns the stored value, or, when it is missing or unusable, stores
// `defaultText` under `name` and returns it. A text of more than 511
// characters, or a value that is not a decimal number when read as a number,
// counts as missing.
QString ReadSetting(const QString& defaultText, SettingKind kind, const QString& name);

// Stores `text`; as a number, the integer value of its leading decimal digits
// (0 when there are none).
void WriteSetting(const QString& text, SettingKind kind, const QString& name);

// The saved window layout, kept in the group "Workspace".
QByteArray ReadWorkspaceState(const QString& name);
void WriteWorkspaceState(const QString& name, const QByteArray& state);
// Discards the saved window layout.
void DeleteWorkspaceState();

// The decimal conversion the callers use: leading sign and digits, 0 when none.
int DecimalToInt(const QString& text);

// The settings of base/settings.h, by their names and defaults.
int ReadSetting(const NumberSetting& setting);
QString ReadSetting(const TextSetting& setting);
void WriteSetting(const NumberSetting& setting, int value);
void WriteSetting(const TextSetting& setting, const QString& value);

// Flags: some readers call a flag on when it equals 1, others when it is not 0.
inline bool IsOne(const NumberSetting& setting) {
    return ReadSetting(setting) == 1;
}
inline bool IsNotZero(const NumberSetting& setting) {
    return ReadSetting(setting) != 0;
}
