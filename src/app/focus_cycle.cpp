#include "app/focus_cycle.h"

#include <initializer_list>

namespace {

FocusPlace FirstVisible(std::initializer_list<FocusPlace> order, const VisiblePanes& visible,
                        FocusPlace otherwise) {
    for (const FocusPlace place : order) {
        const bool shown = (place == FocusPlace::Favorites && visible.favorites) ||
                           (place == FocusPlace::FileList && visible.fileList) ||
                           (place == FocusPlace::RangeList && visible.rangeList);
        if (shown) return place;
    }
    return otherwise;
}

} // namespace

FocusPlace NextFocusPlace(FocusPlace from, const VisiblePanes& visible, bool forward) {
    using enum FocusPlace;
    switch (from) {
    case MainView:
        return forward ? FirstVisible({Favorites, FileList, RangeList}, visible, MainView)
                       : FirstVisible({RangeList, FileList, Favorites}, visible, MainView);
    case Favorites:
        return forward ? FirstVisible({FileList, RangeList}, visible, MainView) : MainView;
    case FileList:
        return forward ? FirstVisible({RangeList}, visible, MainView)
                       : FirstVisible({Favorites}, visible, MainView);
    case RangeList:
        return forward ? MainView : FirstVisible({FileList, Favorites}, visible, MainView);
    case Other:
        return MainView;
    }
    return MainView;
}
