/*
 * Connects the favorites model to its list, its toolbar and the frame's favorites menu. The model
 * owns records and order, and ShowRows copies them into the list, so a row number means the same
 * favorite in both only until the next change to the model. Adding, renaming and removing
 * therefore share one path: find the favorite, change the model, write the file through Changed,
 * then refill the list. Questions about what is playing and requests to open a favorite go out as
 * messages to two receivers set from outside, either of which may be absent.
 */
#include "favorites/favorite.h"

#include "base/command_ids.h"
#include "base/settings.h"
#include "dialogs/one_str_dlg.h"
#include "favorites/favorite_icons.h"
#include "favorites/favorite_tool_bar.h"
#include "favorites/mfc_list_ctrl_fav.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "widgets/command_table.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QVBoxLayout>

namespace {
// Marks what FillFavoritesMenu put into a menu, so that it can take it out again.
constexpr char kFavoriteMenuEntry[] = "favoriteMenuEntry";
// Both ends of the command range are usable, hence the added one.
constexpr int kMenuFavorites = Command::kFavoriteLast - Command::kFavoriteFirst + 1;
constexpr qsizetype kLongestMenuText = 127;

// "/home/me/a.mp3" gives "/home/me". "/a.mp3" has its slash at 0, where cutting there would leave
// an empty path, so the root is returned by itself. A path without a slash comes back whole.
QString FolderOfPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return path;
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole path is the proposed
// name.
QString LastPartOf(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}
} // namespace

CFavorite::CFavorite(const QString& dataFolder, QWidget* parent)
    : QWidget(parent), m_favorites(dataFolder), m_list(new CMFCListCtrl_fav(this, this)),
      m_toolBar(new CFavoriteToolBar(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_list);
    setFocusProxy(m_list);
    connect(m_toolBar, &CFavoriteToolBar::AddFolderRequested, this, &CFavorite::AddCurrentFolder);
    connect(m_toolBar, &CFavoriteToolBar::AddFileRequested, this, &CFavorite::AddCurrentFile);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, &CFavorite::OpenSelectedFavorite);
    connect(m_list, &ColouredList::MenuRequestedByMouse, this, &CFavorite::OpenMenu);
    // The file must be read before the first ShowRows, which shows only what the model holds at
    // that moment.
    m_favorites.LoadFavorites();
    ShowRows();
}

// A pane that was never changed or saved still writes here. After any call of SaveFavorites it
// does not, even if that write failed.
CFavorite::~CFavorite() {
    if (!m_saved) m_favorites.SaveFavorites();
}

bool CFavorite::SaveFavorites() {
    m_saved = true;
    return m_favorites.SaveFavorites();
}

// Refills the whole list from the model. Selection is remembered by row key, not by row number,
// because an insertion or removal can shift every row. The keys have to be collected before
// SetRows replaces the contents.
void CFavorite::ShowRows() {
    const QList<FavoriteRow> rows = m_favorites.Rows();
    QSet<QString> selected;
    for (const QTableWidgetItem* cell : m_list->selectedItems())
        selected.insert(m_list->KeyAt(cell->row()));

    QList<ColouredList::Row> texts;
    texts.reserve(rows.size());
    for (const FavoriteRow& row : rows)
        texts.append({row.record.disp, QString::number(row.itemNumber)});
    m_list->SetRows(texts);

    // The selection follows its rows through a sort.
    m_list->clearSelection();
    for (int row = 0; row < m_list->rowCount(); ++row) {
        QTableWidgetItem* cell = m_list->item(row, 0);
        // Images are taken from `rows` by the same index, so the list's rows must stand in the
        // model's display order.
        cell->setIcon(FavoriteIconOf(rows[row].icon));
        if (selected.contains(m_list->KeyAt(row))) cell->setSelected(true);
    }
}

void CFavorite::AddCurrentFolder() {
    AddCurrent(WM_APP_GET_SCANNED_PATH, FavoriteIcon::Folder);
}

void CFavorite::AddCurrentFile() {
    AddCurrent(WM_APP_GET_CURRENT_FILE, FavoriteIcon::File);
}

// Shared by both add commands; `icon` also decides whether a folder or a file is wanted. Every
// check that can refuse the path comes before the name is asked for, so the learner never types a
// name in vain.
void CFavorite::AddCurrent(AppMessage question, FavoriteIcon icon) {
    // No receiver and no answer are treated alike: there is nothing to add.
    const std::optional<QString> played =
        m_fileList ? SendGetPath(m_fileList, question) : std::nullopt;
    if (!played) {
        ShowAppMessage(QStringLiteral("何も再生していないため登録できません"), this);
        return;
    }
    const bool folder = icon == FavoriteIcon::Folder;
    // A single file was opened: its folder is the one being played.
    const QString path = folder && !IsExistingFolder(*played) ? FolderOfPath(*played) : *played;
    // The file's path field holds no more, and a longer one would make the
    // file unreadable from that line on.
    if (path.size() > kLongestFavoritePath) {
        ShowAppMessage(QStringLiteral("パスが長すぎるため登録できません"), this);
        return;
    }
    // A second row would open the same thing: the learner is shown the first.
    if (const std::optional<qsizetype> existing = m_favorites.RowOfPath(path)) {
        // RowOfPath counts in display order, so its result can be used directly as a row of the
        // list.
        const int row = static_cast<int>(*existing);
        m_list->clearSelection();
        m_list->selectRow(row);
        m_list->scrollToItem(m_list->item(row, 0));
        return;
    }
    const std::optional<QString> name =
        AskText(this, QStringLiteral("表示名の指定"), LastPartOf(path));
    // No name means the question was given up, and nothing has been changed yet.
    if (!name) return;
    // The subfolder setting is copied into the record now; changing it later does not affect
    // favorites already stored. Files get "0" whatever the setting is.
    const QString sub =
        folder && IsOne(Setting::kSubSeek) ? QStringLiteral("1") : QStringLiteral("0");
    m_favorites.InsertFavorite({*name, path, sub}, icon);
    // The file is written before the list is redrawn, and a failed write does not hold back the
    // new row.
    Changed();
    ShowRows();
}

void CFavorite::OpenSelectedFavorite() {
    const std::optional<favlist> record = m_favorites.RecordAt(m_list->FirstSelectedRow());
    // With nothing selected the row is negative, for which RecordAt gives no record. The frame is
    // held by a QPointer, so one that has been destroyed reads as null here.
    if (!record || !m_frame) return;
    SendOpenFavorite(m_frame, record->fullpath, record->sub != QStringLiteral("0"));
}

void CFavorite::RenameSelectedFavorite() {
    const int row = m_list->FirstSelectedRow();
    if (row < 0) {
        ShowAppMessage(QStringLiteral("項目が選択されていません"), this);
        return;
    }
    const std::optional<favlist> shown = m_favorites.RecordAt(row);
    if (!shown) return;
    const std::optional<QString> name = AskText(this, QStringLiteral("表示名の変更"), shown->disp);
    if (!name) return;
    // The model is addressed by the old path and name, not by row, so `shown` has to be a copy
    // taken before the change.
    m_favorites.RenameFavorite(shown->fullpath, shown->disp, *name);
    Changed();
    ShowRows();
}

void CFavorite::RemoveSelectedFavorite() {
    const int row = m_list->FirstSelectedRow();
    if (row < 0) {
        ShowAppMessage(QStringLiteral("項目が選択されていません"), this);
        return;
    }
    const std::optional<favlist> shown = m_favorites.RecordAt(row);
    if (!shown) return;
    m_favorites.RemoveFavorite(shown->fullpath, shown->disp);
    Changed();
    ShowRows();
}

// Uses the row remembered by OpenMenu rather than the current selection, so it shows nothing until
// a menu has been opened on a row.
void CFavorite::ShowFullPath() {
    const std::optional<favlist> shown = m_favorites.RecordAt(m_contextRow);
    if (!shown) return;
    ShowMessage({.owner = this, .text = shown->fullpath, .caption = QString()});
}

void CFavorite::FocusFavoritesList(Qt::FocusReason reason) {
    const bool selectFirst = m_list->FirstSelectedRow() < 0 && m_list->rowCount() > 0;
    // Row 0 is passed only when nothing is selected and the list has rows; -1 keeps the present
    // selection.
    m_list->FocusRow(selectFirst ? 0 : -1, reason);
}

void CFavorite::OpenMenu(QPoint globalPlace) {
    m_contextRow = m_list->FirstSelectedRow();
    if (m_contextRow < 0) return;
    QMenu menu(this);
    QAction* fullPath = menu.addAction(QStringLiteral("フルパス確認"));
    QAction* rename = menu.addAction(QStringLiteral("表示名変更"));
    QAction* remove = menu.addAction(QStringLiteral("お気に入り解除"));
    // exec waits until the menu closes and returns null when it is dismissed, which matches none
    // of the three actions.
    const QAction* chosen = menu.exec(globalPlace);
    if (chosen == fullPath) ShowFullPath();
    if (chosen == rename) RenameSelectedFavorite();
    if (chosen == remove) RemoveSelectedFavorite();
}

// Can be called repeatedly on the same menu: entries from the last filling are recognised by their
// property and taken out first, and items without it stay. With no favorites not even the
// separator is added.
void CFavorite::FillFavoritesMenu(QMenu* menu, CommandTable& commands, const FavoriteOpener& open) {
    // Kept in the pane, not in each command, so commands created by an earlier filling also use
    // the newest opener.
    m_openFromMenu = open;
    // actions() returns a list of its own, so removing from the menu does not disturb the loop.
    for (QAction* action : menu->actions()) {
        if (!action->property(kFavoriteMenuEntry).toBool()) continue;
        menu->removeAction(action);
        // The separator is the menu's own; the favorites belong to the command table.
        if (action->isSeparator()) delete action;
    }
    const QList<FavoriteRow> rows = m_favorites.Rows();
    if (rows.isEmpty()) return;
    menu->addSeparator()->setProperty(kFavoriteMenuEntry, true);
    const int shown = static_cast<int>(std::min<qsizetype>(rows.size(), kMenuFavorites));
    for (int row = 0; row < shown; ++row) {
        const int id = Command::kFavoriteFirst + row;
        // The command number depends on the row alone, so an action made earlier for this row is
        // reused and merely gets the current name and image.
        QAction* action = commands.Action(id);
        if (!action) {
            // The row is looked up when the command runs: the rows may have
            // changed since the menu was filled.
            action = commands.Add({.id = id, .run = [pane = QPointer<CFavorite>(this), row] {
                                       if (pane) pane->OpenFromMenu(row);
                                   }});
            action->setProperty(kFavoriteMenuEntry, true);
        }
        // The name is cut before ampersands are doubled, so the cut cannot split a pair. "A&B"
        // becomes "A&&B", which a menu shows as "A&B" instead of taking B as a shortcut key.
        QString text = rows[row].record.disp.left(kLongestMenuText);
        action->setText(text.replace(u'&', QStringLiteral("&&")));
        action->setIcon(FavoriteIconOf(rows[row].icon));
        menu->addAction(action);
    }
}

void CFavorite::OpenFromMenu(int row) const {
    const std::optional<FavoriteAt> favorite = m_favorites.GetFavoriteAt(row);
    // A row that no longer exists, after removals since the menu was filled, gives nothing and the
    // command has no effect.
    if (favorite && m_openFromMenu)
        m_openFromMenu(favorite->fullpath, favorite->subfolderFlag != 0);
}

bool CFavorite::event(QEvent* event) {
    AppMessageEvent* message = AppMessageEvent::From(event);
    if (!message) return QWidget::event(event);
    switch (message->Message()) {
    case WM_APP_FAVORITE_LIST_SPACE:
        OpenSelectedFavorite();
        return true;
    case WM_COMMAND_MESSAGE:
        // A command message counts as handled even when its number is neither of these two.
        if (NumberOf(*message) == Command::kAddFolderToFavorites) AddCurrentFolder();
        if (NumberOf(*message) == Command::kAddFileToFavorites) AddCurrentFile();
        return true;
    default:
        return QWidget::event(event);
    }
}
