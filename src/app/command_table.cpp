/*
 * Keeps each command's spec and its QAction under one id, and derives the enabled and checked
 * states from the spec's rules. A triggered action runs through OnCommand, which tests the rule
 * again and then refreshes all actions.
 */
#include "app/command_table.h"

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
    m_specs.insert(spec.id, spec);
    m_actions.insert(spec.id, action);
    return action;
}

bool CommandTable::IsEnabled(int id) const {
    const auto spec = m_specs.constFind(id);
    // An unknown id counts as disabled; a spec without a rule is always enabled.
    return spec != m_specs.constEnd() && (!spec->enabled || spec->enabled());
}

bool CommandTable::OnCommand(int id) {
    if (!IsEnabled(id)) {
        // A click has already toggled a checkable action, so even a refused command needs its mark
        // set back.
        RefreshStates();
        return false;
    }
    // A copy, so the spec outlives changes that run makes to the table.
    const CommandSpec spec = m_specs.value(id);
    if (spec.run) spec.run();
    RefreshStates();
    return true;
}

void CommandTable::RefreshStates() {
    for (auto it = m_specs.cbegin(); it != m_specs.cend(); ++it) {
        QAction* action = m_actions.value(it.key());
        action->setEnabled(!it->enabled || it->enabled());
        if (it->checked) action->setChecked(it->checked());
    }
}
