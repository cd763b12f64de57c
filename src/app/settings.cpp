/*
 * Turns typed settings into calls of the text-based ReadSetting and WriteSetting, which take a
 * value, a kind and a name.
 */
#include "app/settings.h"

#include <QStandardPaths>

namespace Setting {
QString NoText() { return {}; }
QString DesktopFolder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }
} // namespace Setting

// The number travels as decimal text, default included: a default of 114 goes in as "114" and
// DecimalToInt turns the answer back into an int.
int ReadSetting(const NumberSetting& setting) {
    const QString text = ReadSetting(QString::number(setting.defaultValue), SettingKind::Number,
                                     QString::fromUtf16(setting.name));
    return DecimalToInt(text);
}

// The default is a function, called at each read, so a folder is looked up only when needed.
QString ReadSetting(const TextSetting& setting) {
    return ReadSetting(setting.defaultValue(), SettingKind::Text, QString::fromUtf16(setting.name));
}

void WriteSetting(const NumberSetting& setting, int value) {
    WriteSetting(QString::number(value), SettingKind::Number, QString::fromUtf16(setting.name));
}

void WriteSetting(const TextSetting& setting, const QString& value) {
    WriteSetting(value, SettingKind::Text, QString::fromUtf16(setting.name));
}
