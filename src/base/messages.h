#pragma once
// The private messages that tie the windows together. Each is a QEvent whose
// type is the message number WM_APP + N; wParam and lParam travel with it and
// the receiver's event() handler stores the result in the event.
//
// A pointer passed in wParam or lParam points into the sender's memory and is
// valid only while a sent message is being handled: the receiver copies what
// it keeps. A fraction is a pointer to a double in [0, 1]; media time is a
// signed 64-bit count of 100 ns.

#include "base/media_time.h"

#include <QEvent>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QObject;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr int WM_APP = 0x8000;

enum AppMessage : int {
    // media graph -> main frame, posted: events are queued; drain them. Result 0.
    WM_APP_MEDIA_EVENT = WM_APP + 1,
    // main view -> main frame: play marker dragged; w = fraction. Seek there and play on.
    WM_APP_DRAG_PLAY_MARKER = WM_APP + 2,
    // main view -> main frame: start marker dragged; w = fraction. Set the range start.
    WM_APP_DRAG_START_MARKER = WM_APP + 3,
    // favorites pane -> main frame: open a path; w = subfolder flag 0/1, l = const QString* path.
    WM_APP_OPEN_FAVORITE = WM_APP + 5,
    // file list pane -> main frame: open a file; l = const QString* path.
    WM_APP_OPEN_FILE = WM_APP + 6,
    // range list pane -> main frame: play a range; w = const qint64* start or 0,
    // l = const qint64* end or 0 (both 0: the whole file).
    WM_APP_SET_RANGE = WM_APP + 7,
    // main view -> main frame: Left / Right arrow, skip back / forward.
    WM_APP_SKIP_BACK = WM_APP + 10,
    WM_APP_SKIP_FORWARD = WM_APP + 11,
    // main view -> main frame: end marker dropped; w = fraction. Set the range end.
    WM_APP_DROP_END_MARKER = WM_APP + 15,
    // list controls -> their panes: Space activates the selected row.
    WM_APP_RANGE_LIST_SPACE = WM_APP + 19,
    WM_APP_FILE_LIST_SPACE = WM_APP + 20,
    WM_APP_FAVORITE_LIST_SPACE = WM_APP + 21,
    // scan worker -> wait dialog, posted: the walk has finished.
    WM_APP_SCAN_DONE = WM_APP + 22,
    // toolbar -> main frame: file-volume attenuation in w (0..50).
    WM_APP_FILE_VOLUME = WM_APP + 23,
    // toolbar -> main view: effect-volume attenuation in w (0..50).
    WM_APP_EFFECT_VOLUME = WM_APP + 24,
    // toolbar -> main frame: speed position in w (0..45); rate = w / 30 + 0.5.
    WM_APP_SPEED = WM_APP + 25,
    // settings dialog -> file list pane: w = QStringList** that receives the
    // address of the valid extension list.
    WM_APP_LEND_EXTENSION_LIST = WM_APP + 27,
    // scan worker -> file list pane, sent across threads: l = const QString* path.
    // Result 1 when its extension is valid, else 0.
    WM_APP_CHECK_EXTENSION = WM_APP + 28,
    // range list pane -> main view: w = 1 the medium has named ranges, 0 none left.
    WM_APP_RANGE_INDICATOR = WM_APP + 30,
    // main view or model answer editor -> range list pane: previous / next range, wrapping.
    WM_APP_PREVIOUS_RANGE = WM_APP + 31,
    WM_APP_NEXT_RANGE = WM_APP + 32,
    // file list pane -> main frame: close the open medium.
    WM_APP_CLOSE_MEDIA = WM_APP + 33,
    // favorites pane -> file list pane: l = QString* that receives the scanned path
    // (WM_APP+34) or the current file (WM_APP+35). Result 0, or -1 when there is none.
    WM_APP_GET_SCANNED_PATH = WM_APP + 34,
    WM_APP_GET_CURRENT_FILE = WM_APP + 35,
    // range list pane -> main frame: result is the play mode 0, 1 or 2.
    WM_APP_GET_PLAY_MODE = WM_APP + 36,
    // model answer editor -> main frame: w = 0 closed unsaved, 1 saved a text, 2 saved
    // an empty text; l = const QString* saved text for 1, else 0.
    WM_APP_EDITOR_CLOSED = WM_APP + 37,
    // range list control -> range list pane: Applications key, context menu at the row.
    WM_APP_RANGE_LIST_MENU = WM_APP + 38,
    // A command (menu id) sent or posted to the main frame as WM_COMMAND; w = command id.
    WM_COMMAND_MESSAGE = WM_APP + 0x1000,
};

// The event that carries a message. Its type() is the message number.
class AppMessageEvent : public QEvent {
  public:
    AppMessageEvent(AppMessage message, WPARAM wParam, LPARAM lParam)
        : QEvent(static_cast<QEvent::Type>(message)), m_wParam(wParam), m_lParam(lParam) {}

    AppMessage Message() const { return static_cast<AppMessage>(type()); }
    WPARAM WParam() const { return m_wParam; }
    LPARAM LParam() const { return m_lParam; }
    LRESULT Result() const { return m_result; }
    void SetResult(LRESULT result) { m_result = result; }

    // The AppMessageEvent inside a QEvent, or nullptr when it is none of ours.
    static AppMessageEvent* From(QEvent* event);

  private:
    WPARAM m_wParam;
    LPARAM m_lParam;
    LRESULT m_result = 0;
};

// Delivers the message now and returns the receiver's result. From another
// thread the caller blocks until the receiver's thread has handled it.
LRESULT SendAppMessage(QObject* receiver, AppMessage message, WPARAM wParam = 0, LPARAM lParam = 0);

// Queues the message for the receiver's thread; safe from any thread.
void PostAppMessage(QObject* receiver, AppMessage message, WPARAM wParam = 0, LPARAM lParam = 0);

// Sent and posted commands, as WM_COMMAND with the command id.
LRESULT SendAppCommand(QObject* receiver, int commandId);
void PostAppCommand(QObject* receiver, int commandId);

// The parameters of each message, packed by its sender and unpacked by its
// receiver here and nowhere else. A pointer points into the sender's memory
// and is valid only while the sent message is handled.

// WM_APP+2, +3, +15: a fraction of the medium in [0, 1].
inline LRESULT SendFraction(QObject* frame, AppMessage message, const double& fraction) {
    return SendAppMessage(frame, message, reinterpret_cast<WPARAM>(&fraction));
}
inline double FractionOf(const AppMessageEvent& message) {
    return *reinterpret_cast<const double*>(message.WParam());
}

// WM_APP+5: a favorite to open, with its subfolder flag.
struct FavoriteToOpen {
    QString path;
    bool withSubfolders = false;
};
inline LRESULT SendOpenFavorite(QObject* frame, const QString& path, bool withSubfolders) {
    return SendAppMessage(frame, WM_APP_OPEN_FAVORITE, withSubfolders ? 1 : 0,
                          reinterpret_cast<LPARAM>(&path));
}
inline FavoriteToOpen FavoriteToOpenOf(const AppMessageEvent& message) {
    return {*reinterpret_cast<const QString*>(message.LParam()), message.WParam() != 0};
}

// WM_APP+6 (a file to open) and WM_APP+28 (a file to check): a path.
inline LRESULT SendPath(QObject* receiver, AppMessage message, const QString& path) {
    return SendAppMessage(receiver, message, 0, reinterpret_cast<LPARAM>(&path));
}
inline QString PathOf(const AppMessageEvent& message) {
    return *reinterpret_cast<const QString*>(message.LParam());
}

// WM_APP+7: the range to play; both empty for the whole medium.
struct RangeToSet {
    std::optional<MediaTime> start;
    std::optional<MediaTime> end;
};
inline LRESULT SendSetRange(QObject* frame, const RangeToSet& range) {
    return SendAppMessage(frame, WM_APP_SET_RANGE,
                          reinterpret_cast<WPARAM>(range.start ? &*range.start : nullptr),
                          reinterpret_cast<LPARAM>(range.end ? &*range.end : nullptr));
}
inline RangeToSet RangeToSetOf(const AppMessageEvent& message) {
    const auto timeAt = [](std::uintptr_t pointer) -> std::optional<MediaTime> {
        if (!pointer) return std::nullopt;
        return *reinterpret_cast<const MediaTime*>(pointer);
    };
    return {timeAt(message.WParam()), timeAt(static_cast<std::uintptr_t>(message.LParam()))};
}

// WM_APP+23, +24, +25, +30 and WM_COMMAND: one small number in wParam (an
// attenuation, a speed position, a flag, a command id).
inline LRESULT SendNumber(QObject* receiver, AppMessage message, int number) {
    return SendAppMessage(receiver, message, static_cast<WPARAM>(number));
}
inline int NumberOf(const AppMessageEvent& message) {
    return static_cast<int>(message.WParam());
}

// WM_APP+37: how the model answer editor ended (0 closed unsaved, 1 saved a
// text, 2 saved an empty text) and, for 1, the saved text.
struct EditorClosing {
    int outcome = 0;
    QString savedText;
};
inline LRESULT SendEditorClosed(QObject* frame, int outcome, const QString& savedText = {}) {
    return SendAppMessage(frame, WM_APP_EDITOR_CLOSED, static_cast<WPARAM>(outcome),
                          outcome == 1 ? reinterpret_cast<LPARAM>(&savedText) : 0);
}
inline EditorClosing EditorClosingOf(const AppMessageEvent& message) {
    const auto* text = reinterpret_cast<const QString*>(message.LParam());
    return {static_cast<int>(message.WParam()), text ? *text : QString()};
}

// WM_APP+27: the file list pane lends the address of the valid extension list.
inline QStringList* SendLendExtensionList(QObject* fileList) {
    QStringList* lent = nullptr;
    SendAppMessage(fileList, WM_APP_LEND_EXTENSION_LIST, reinterpret_cast<WPARAM>(&lent));
    return lent;
}
inline void LendExtensionList(const AppMessageEvent& message, QStringList* list) {
    *reinterpret_cast<QStringList**>(message.WParam()) = list;
}

// WM_APP+34, +35: the file list pane's scanned path or current file; nothing when it has none.
inline std::optional<QString> SendGetPath(QObject* fileList, AppMessage message) {
    QString answer;
    if (SendAppMessage(fileList, message, 0, reinterpret_cast<LPARAM>(&answer)) == -1)
        return std::nullopt;
    return answer;
}
inline void AnswerPath(AppMessageEvent& message, const std::optional<QString>& path) {
    if (path) {
        *reinterpret_cast<QString*>(message.LParam()) = *path;
    } else {
        message.SetResult(-1);
    }
}
