#pragma once
// The main frame's commands: one table of id -> action (text, key, check mark)
// with an enabled rule and a handler. The menu, the keys, the toolbar and sent
// or posted commands all run through OnCommand, so a disabled command does
// nothing whichever way it arrives.

#include <QHash>
#include <QKeySequence>
#include <QObject>

#include <functional>

class QAction;

struct CommandSpec {
    int id = 0;
    QString text;
    QKeySequence key;
    std::function<void()> run;
    std::function<bool()> enabled; // always enabled when empty
    std::function<bool()> checked; // not checkable when empty
    QString toolTip;
};

class CommandTable : public QObject {
    Q_OBJECT
  public:
    explicit CommandTable(QObject* parent) : QObject(parent) {}

    QAction* Add(const CommandSpec& spec);
    QAction* Action(int id) const { return m_commands.value(id).action; }
    // Every command's action, to be added to the window whose keys they take.
    QList<QAction*> Actions() const;

    // While `active` says so, command `id` runs `run` instead of its own
    // handler, and is enabled whatever its own rule says: a mode of the
    // program that gives a familiar key a meaning of its own.
    void Divert(int id, std::function<bool()> active, std::function<void()> run);

    bool IsEnabled(int id) const;
    // Runs the command when it is enabled; true when it ran.
    bool OnCommand(int id);
    // Brings every action's enabled state and check mark up to date.
    void RefreshStates();
    // Asks for RefreshStates at the next turn of the event loop; any number of
    // requests before then make one refresh.
    void RequestRefresh();

  private:
    struct Entry {
        CommandSpec spec;
        QAction* action = nullptr;
    };
    struct Diversion {
        std::function<bool()> active;
        std::function<void()> run;
    };
    bool IsEnabled(const Entry& command) const;
    const Diversion* ActiveDiversion(int id) const;

    QHash<int, Entry> m_commands;
    QHash<int, Diversion> m_diversions;
    bool m_refreshRequested = false;
};
