// Settings values from a hostile settings file: the input is the INI file of
// a private configuration folder, and the program's settings are read from
// it as numbers and texts, and as the settings dialog reads its draft.
//
// Qt's INI reader turns a value written as "@Variant(...)" into any type it
// knows, pictures too; like the program, which reads its settings only once its
// application object exists, the target runs inside one (offscreen), else a
// stored picture would stop it where it does not stop the program.

#include "base/settings.h"
#include "dialogs/settings_draft.h"
#include "fuzz_support.h"
#include "platform/settings_store.h"

#include <QGuiApplication>

// A count in a stored value makes Qt reserve room for that many items, up to
// tens of gigabytes. A machine refuses that and Qt copes; under AddressSanitizer
// it would be granted and its shadow alone would exhaust the run. Refuse it here
// as the machine does. A read of a missing setting writes the file anew, so a
// smaller quarantine keeps a long run in memory.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=1024:quarantine_size_mb=64";
}

namespace {

void MakeApplication() {
    static int argc = 1;
    static char name[] = "fuzz_settings";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives to the end of the process, as the program's does.
    new QGuiApplication(argc, argv);
}

void CheckNumber(const NumberSetting& setting) {
    const QString name = QString::fromUtf16(setting.name);
    const QString text =
        ReadSetting(QString::number(setting.defaultValue), SettingKind::Number, name);
    FuzzCheck(QString::number(DecimalToInt(text)) == text, "a number reads as its decimal text");
}

void CheckText(const TextSetting& setting) {
    const QString text = ReadSetting(setting);
    FuzzCheck(text.size() <= 511 || text == setting.defaultValue(),
              "a text is at most 511 characters");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzInput(QStringLiteral("config/kestova/Talvane.conf"), data, size);
    MakeApplication();
    for (const NumberSetting& setting :
         {Setting::kRepType, Setting::kSkip, Setting::kFileVolume, Setting::kLooks}) {
        CheckNumber(setting);
    }
    for (const TextSetting& setting : {Setting::kLastPath, Setting::kOpenFolder})
        CheckText(setting);
    ReadWorkspaceState(QStringLiteral("MainFrame"));

    const SettingsDraft draft =
        ReadSettingsDraft({QStringLiteral("Comic Sans MS"), QStringLiteral("Noto Sans CJK JP"),
                           QStringLiteral("DejaVu Sans")});
    FuzzCheck(draft.fontSize >= kSmallestFontSize && draft.fontSize <= kLargestFontSize,
              "the draft's size is one of the size list");
    FuzzCheck(TakeMessageCount() == 0, "reading settings shows no box");
    // What the program's event loop does between two commands; without it the
    // queue of posted events would only grow.
    QCoreApplication::sendPostedEvents();
    return 0;
}
