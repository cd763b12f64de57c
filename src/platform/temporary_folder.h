#pragma once
// The run's private temporary folder: made on first use with owner-only
// rights, removed with everything in it when the program ends.

#include <QString>

// Empty when no temporary folder could be made.
QString RunTemporaryFolder();
