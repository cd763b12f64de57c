#pragma once

#include <QString>

// The user's documents folder; the desktop folder when there is none.
QString DocumentsFolder();

// The learner's data folder, <documents>/Talvane, found afresh on every call.
QString DataFolderPath();

// The folder that holds the files shipped beside the program ("samples",
// "readme.txt", "manual.pdf"): the program's own folder when they are there
// (a build tree), otherwise the installed data folder: share/talvane beside the
// program's bin folder, or the one of the prefix the build was configured for.
QString ProgramFilesFolder();
