#pragma once
// The commands of the dictation: test mode, hint, the model answer and the input.

#include <functional>

class CommandTable;
class DictationSession;

// `isOpen` tells whether a medium is open.
void RegisterDictationCommands(CommandTable& commands, DictationSession& session,
                               std::function<bool()> isOpen);
