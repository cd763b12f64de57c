#pragma once
// The favorites pane's list: the shared coloured list with the folder and disc
// images, in a small fixed font, several rows selectable. Space goes to the
// pane as WM_APP+21; the menu opens only for the mouse.

#include "widgets/coloured_list.h"

class CMFCListCtrl_fav : public ColouredList {
    Q_OBJECT
  public:
    explicit CMFCListCtrl_fav(QObject* pane, QWidget* parent = nullptr);

    // The first selected row from the top, or -1: every command takes that one.
    int FirstSelectedRow() const;
};
