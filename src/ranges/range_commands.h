#pragma once
// The commands of the named ranges: store the play range under a name, join ranges.

#include <functional>

class CommandTable;

// `isOpen` tells whether a medium is open.
void RegisterRangeCommands(CommandTable& commands, std::function<bool()> isOpen);
