#pragma once
// The commands of the named ranges: store the play range under a name, join ranges.

class CommandTable;
class Playback;
class RangeList;

void RegisterRangeCommands(CommandTable& commands, RangeList& ranges, Playback& playback);
