/*
 * Keeps commands by id and pairs each with a QAction whose triggered signal leads back to
 * OnCommand. OnCommand checks the rules, runs either the diversion's handler or the command's own,
 * and then refreshes the actions, since a handler can change what the rules answer. Rules are
 * asked afresh at each call; the actions hold only the answers of the last refresh.
 */
#include "widgets/command_table.h"

#include <QAction>

QAction* CommandTable::Add(const CommandSpec& spec) {
    auto* action = new QAction(spec.text, this);
    if (!spec.key.isEmpty()) {
        action->setShortcut(spec.key);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    action->setCheckable(static_cast<bool>(spec.checked));
    if (!spec.toolTip.isEmpty()) action->setToolTip(spec.toolTip);
    // The check mark follows the rule, not the click (RefreshStates sets it).
    connect(action, &QAction::triggered, this, [this, id = spec.id] { OnCommand(id); });
    m_commands.insert(spec.id, {spec, action});
    return action;
}

QList<QAction*> CommandTable::Actions() const {
    QList<QAction*> actions;
    for (const Entry& command : m_commands)
        actions.append(command.action);
    return actions;
}

void CommandTable::Divert(int id, std::function<bool()> active, std::function<void()> run) {
    m_diversions.insert(id, {std::move(active), std::move(run)});
}

const CommandTable::Diversion* CommandTable::ActiveDiversion(int id) const {
    const auto diversion = m_diversions.constFind(id);
    // The pointer leads into m_diversions and holds only until that table next changes.
    return diversion != m_diversions.constEnd() && diversion->active() ? &*diversion : nullptr;
}

bool CommandTable::IsEnabled(const Entry& command) const {
    return !command.spec.enabled || command.spec.enabled() || ActiveDiversion(command.spec.id);
}

bool CommandTable::IsEnabled(int id) const {
    const auto command = m_commands.constFind(id);
    return command != m_commands.constEnd() && IsEnabled(*command);
}

bool CommandTable::OnCommand(int id) {
    if (!IsEnabled(id)) {
        // The action may still have looked enabled, and a click may have flipped its check mark;
        // this puts both right.
        RefreshStates();
        return false;
    }
    // A copy: the handler may add commands, and the table may move its entries then.
    const Diversion* diversion = ActiveDiversion(id);
    const std::function<void()> run =
        diversion ? diversion->run : m_commands.constFind(id)->spec.run;
    if (run) run();
    RefreshStates();
    return true;
}

void CommandTable::RequestRefresh() {
    if (m_refreshRequested) return;
    m_refreshRequested = true;
    QMetaObject::invokeMethod(this, &CommandTable::RefreshStates, Qt::QueuedConnection);
}

void CommandTable::RefreshStates() {
    // Cleared before the rules run, so a request made by one of them queues another refresh
    // instead of being lost.
    m_refreshRequested = false;
    for (const Entry& command : std::as_const(m_commands)) {
        command.action->setEnabled(IsEnabled(command));
        if (command.spec.checked) command.action->setChecked(command.spec.checked());
    }
}
