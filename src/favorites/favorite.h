#pragma once
// The "Favorite" pane: the learner's favorite folders and files under their
// display names, existing folders first. Its toolbar adds the folder or the
// file being played, which it asks of the file list (WM_APP+34 / +35).
// Activating a row (double-click, Space) asks the main frame to open it
// (WM_APP+5); its menu shows the full path, renames and removes. It also
// fills the frame's favorites menu.
//
// The list is read from "favlist.txt" when the pane is made and written back
// when it goes (or earlier, when the frame saves it while closing).

#include "base/messages.h"
#include "favorites/favorite_list.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CFavoriteToolBar;
class CMFCListCtrl_fav;
class CommandTable;
class QMenu;

class CFavorite : public QWidget {
    Q_OBJECT
  public:
    // `dataFolder` holds "favlist.txt".
    explicit CFavorite(const QString& dataFolder, QWidget* parent = nullptr);
    ~CFavorite() override;

    const FavoriteList& Favorites() const { return m_favorites; }
    CMFCListCtrl_fav* List() const { return m_list; }
    CFavoriteToolBar* ToolBar() const { return m_toolBar; }

    // Where WM_APP+5 goes (the main frame), and who answers WM_APP+34 / +35
    // (the file list).
    void SetFrameReceiver(QObject* frame) { m_frame = frame; }
    void SetFileListReceiver(QObject* fileList) { m_fileList = fileList; }

    // 32773 and 32774: the folder (the file) being played, under a name the
    // learner gives; one that is a favorite already has its row selected instead.
    void AddCurrentFolder();
    void AddCurrentFile();
    // Double-click and Space: the first selected row, to the main frame.
    void OpenSelectedFavorite();
    // The context menu's commands: a new name for the first selected row, the
    // row removed, the full path of the row the menu was opened on.
    void RenameSelectedFavorite();
    void RemoveSelectedFavorite();
    void ShowFullPath();

    // The frame's focus cycle: row 0 selected when none is, then the keyboard focus.
    void FocusFavoritesList(Qt::FocusReason reason);

    // The row `row` as the frame's favorites menu opens it.
    std::optional<FavoriteAt> GetFavoriteAt(int row) const {
        return m_favorites.GetFavoriteAt(row);
    }

    // What a favorites menu item does: the frame opens the path.
    using FavoriteOpener = std::function<void(const QString& path, bool withSubfolders)>;
    // Replaces the favorites at the end of `menu` with the current rows: a
    // separator, then commands 35001 + row with the row's name and image.
    // Only the first 1000 rows fit the frame's command numbers; the rest are
    // in the pane only. The commands are added to `commands` the first time
    // they are needed and stay there; each looks its row up when it runs.
    void FillFavoritesMenu(QMenu* menu, CommandTable& commands, const FavoriteOpener& open);

    // Writes the list to "favlist.txt"; the pane does it when it goes, unless
    // nothing changed since. True when written.
    bool SaveFavorites();

  protected:
    bool event(QEvent* event) override;

  private:
    void AddCurrent(AppMessage question, FavoriteIcon icon);
    void ShowRows();
    void OpenMenu(QPoint globalPlace);
    void OpenFromMenu(int row) const;
    // Every change is written at once, so a crash or a killed session loses
    // no favorite; the close writes again only what is not yet saved.
    void Changed() { SaveFavorites(); }

    FavoriteList m_favorites;
    CMFCListCtrl_fav* m_list;
    CFavoriteToolBar* m_toolBar;
    QPointer<QObject> m_frame;
    QPointer<QObject> m_fileList;
    FavoriteOpener m_openFromMenu;
    int m_contextRow = -1;
    // Saved (or tried to be) since the last change: the pane need not save when it goes.
    bool m_saved = false;
};
