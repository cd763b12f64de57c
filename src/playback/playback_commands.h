#pragma once
// The commands of playback: play modes, the range, play / stop, previous and next file.

class CommandTable;
class Playback;

void RegisterPlaybackCommands(CommandTable& commands, Playback& playback);
