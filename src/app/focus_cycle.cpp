/*
 * Finds the next stop for the keyboard focus by walking a fixed ring of places and skipping the
 * hidden panes.
 */
#include "app/focus_cycle.h"

#include <array>

namespace {

using enum FocusPlace;

constexpr std::array kCycle{MainView, Favorites, FileList, RangeList, Record};

bool IsShown(FocusPlace place, const VisiblePanes& visible) {
    switch (place) {
    case Favorites:
        return visible.favorites;
    case FileList:
        return visible.fileList;
    case RangeList:
        return visible.rangeList;
    case Record:
        return visible.record;
    default:
        return true;
    }
}

} // namespace

FocusPlace NextFocusPlace(FocusPlace from, const VisiblePanes& visible, bool forward) {
    if (from == Other) return MainView;
    const int count = static_cast<int>(kCycle.size());
    int index = 0;
    // The search has no bound of its own: a place missing from kCycle would run past the array, so
    // Other must return before it.
    while (kCycle[index] != from)
        ++index;
    // The main view is always shown: the round ends there at the latest.
    do {
        // Going back adds count - 1, which keeps the index from turning negative: from 0, (0 + 4)
        // % 5 gives 4, Record.
        index = (index + (forward ? 1 : count - 1)) % count;
    } while (!IsShown(kCycle[index], visible));
    return kCycle[index];
}
