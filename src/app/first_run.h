#pragma once

#include <QString>

// Prepares the learner's data folder on the first start: the visual style, the
// folder itself, a copy of the shipped samples (existing files are kept), the
// default favorites and extension lists when missing, and the samples as the
// last path. Stops quietly at the first step that fails.
void RunFirstRunSetup(const QString& programFilesFolder);

// Copies the tree `source` into `destination` without overwriting a file and
// without following a link to a folder. Copy errors are ignored.
void CopyTreeWithoutOverwrite(const QString& source, const QString& destination);
