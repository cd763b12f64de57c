#include "platform/temporary_folder.h"

#include <QTemporaryDir>

QString RunTemporaryFolder() {
    static QTemporaryDir folder; // QTemporaryDir makes it readable by its owner only
    return folder.isValid() ? folder.path() : QString();
}
