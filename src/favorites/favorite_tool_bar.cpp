/*
 * Builds a fixed bar of two icon-only buttons and turns their clicks into the bar's own signals;
 * nothing is added to the favorites here. Both buttons come from one local helper, so they differ
 * only in id, icon, status text and the signal they raise.
 */
#include "favorites/favorite_tool_bar.h"

#include "base/command_ids.h"
#include "favorites/favorite_icons.h"

#include <QAction>

CFavoriteToolBar::CFavoriteToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("FavoriteToolBar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setContextMenuPolicy(Qt::PreventContextMenu);
    const auto button = [this](int id, FavoriteIcon icon, const QString& prompt) {
        // addAction makes the action a child of the bar, which therefore deletes it.
        QAction* action = addAction(AddFavoriteButtonIcon(icon), QString());
        action->setData(id);
        action->setToolTip(QStringLiteral("お気に入り設定"));
        action->setStatusTip(prompt);
        return action;
    };
    m_addFolder = button(Command::kAddFolderToFavorites, FavoriteIcon::Folder,
                         QStringLiteral("現在再生中のフォルダを「お気に入り」に追加します。"));
    m_addFile = button(Command::kAddFileToFavorites, FavoriteIcon::File,
                       QStringLiteral("現在再生中のファイルを「お気に入り」に追加します。"));
    connect(m_addFolder, &QAction::triggered, this, &CFavoriteToolBar::AddFolderRequested);
    connect(m_addFile, &QAction::triggered, this, &CFavoriteToolBar::AddFileRequested);
}
