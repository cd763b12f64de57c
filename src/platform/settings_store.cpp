#include "platform/settings_store.h"

#include "platform/message_box.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

constexpr qsizetype kLongestText = 511;

// The path is found afresh on every call, as the user's configuration folder may move.
QSettings OpenStore() {
    return QSettings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/kestova/Talvane.conf"),
                     QSettings::IniFormat);
}

// Writes what was set and tells the learner when it could not be written:
// once a run, as settings are written all the time and each later write fails
// for the same reason (a configuration folder that cannot be made, a full disk).
void Sync(QSettings& store) {
    store.sync();
    static bool told = false;
    // A FormatError is about what was read; the write itself went through.
    if (store.status() != QSettings::AccessError || told) return;
    told = true;
    ShowError(QStringLiteral("設定ファイル書き込み失敗\n\n[%1]").arg(store.fileName()));
}

// A stored number may have been written by hand, or as an unsigned 32-bit
// value; it reads back as the signed value of its low 32 bits.
std::optional<int> StoredNumber(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < INT32_MIN || value > UINT32_MAX) return std::nullopt;
    return static_cast<int>(static_cast<quint32>(value));
}

} // namespace

int DecimalToInt(const QString& text) {
    qsizetype end = 0;
    while (end < text.size() && text[end].isSpace())
        ++end;
    const qsizetype start = end;
    if (end < text.size() && (text[end] == u'-' || text[end] == u'+')) ++end;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
        ++end;
    bool ok = false;
    const qlonglong value = text.mid(start, end - start).toLongLong(&ok);
    return ok ? static_cast<int>(static_cast<quint32>(value)) : 0;
}

QString ReadSetting(const QString& defaultText, SettingKind kind, const QString& name) {
    QSettings store = OpenStore();
    const QVariant stored = store.value(name);
    if (stored.isValid()) {
        const QString text = stored.toString();
        if (kind == SettingKind::Text && text.size() <= kLongestText) return text;
        if (kind == SettingKind::Number) {
            if (const auto number = StoredNumber(text)) return QString::number(*number);
        }
    }
    WriteSetting(defaultText, kind, name);
    return defaultText;
}

void WriteSetting(const QString& text, SettingKind kind, const QString& name) {
    QSettings store = OpenStore();
    store.setValue(name, kind == SettingKind::Number ? QString::number(DecimalToInt(text)) : text);
    Sync(store);
}

QByteArray ReadWorkspaceState(const QString& name) {
    return OpenStore().value(QStringLiteral("Workspace/") + name).toByteArray();
}

void WriteWorkspaceState(const QString& name, const QByteArray& state) {
    QSettings store = OpenStore();
    store.setValue(QStringLiteral("Workspace/") + name, state);
    Sync(store);
}

void DeleteWorkspaceState() {
    QSettings store = OpenStore();
    store.remove(QStringLiteral("Workspace"));
    Sync(store);
}
#include "platform/settings_store.h"

namespace Setting {
QString NoText() {
    return {};
}
QString DesktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}
} // namespace Setting

int ReadSetting(const NumberSetting& setting) {
    const QString text = ReadSetting(QString::number(setting.defaultValue), SettingKind::Number,
                                     QString::fromUtf16(setting.name));
    return DecimalToInt(text);
}

QString ReadSetting(const TextSetting& setting) {
    return ReadSetting(setting.defaultValue(), SettingKind::Text, QString::fromUtf16(setting.name));
}

void WriteSetting(const NumberSetting& setting, int value) {
    WriteSetting(QString::number(value), SettingKind::Number, QString::fromUtf16(setting.name));
}

void WriteSetting(const TextSetting& setting, const QString& value) {
    WriteSetting(value, SettingKind::Text, QString::fromUtf16(setting.name));
}
