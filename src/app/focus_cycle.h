#pragma once
// Where Tab and Shift+Tab move the keyboard focus between the main view and
// the list panes, round in this order: the main view, Favorite, FileList,
// RangeList, Record. A pane counts only while it is visible.

enum class FocusPlace { MainView, Favorites, FileList, RangeList, Record, Other };

struct VisiblePanes {
    bool favorites = false;
    bool fileList = false;
    bool rangeList = false;
    bool record = false;
};

FocusPlace NextFocusPlace(FocusPlace from, const VisiblePanes& visible, bool forward);
