/*
 * Sets the look and selection mode of the shared list and reduces a selection of several rows to
 * its topmost one.
 */
#include "favorites/mfc_list_ctrl_fav.h"

#include <QHeaderView>

#include <algorithm>

CMFCListCtrl_fav::CMFCListCtrl_fav(QObject* pane, QWidget* parent)
    : ColouredList(pane, WM_APP_FAVORITE_LIST_SPACE, std::nullopt, parent) {
    setObjectName(QStringLiteral("FavoriteListControl"));
    QFont small(QStringLiteral("ＭＳゴシック"));
    small.setPixelSize(11);
    small.setWeight(QFont::Normal);
    setFont(small);
    setIconSize(QSize(16, 15));
    // Rows as high as the images need, even when the font is smaller.
    verticalHeader()->setDefaultSectionSize(std::max(fontMetrics().height(), 15) + 4);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

int CMFCListCtrl_fav::FirstSelectedRow() const {
    int first = -1;
    // There is one item per selected cell and no promised order, so the smallest row is searched
    // for: cells in rows 4, 2 and 7 give 2.
    for (const QTableWidgetItem* cell : selectedItems()) {
        if (first < 0 || cell->row() < first) first = cell->row();
    }
    return first;
}
