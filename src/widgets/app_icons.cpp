#include "widgets/app_icons.h"

#include <QFileInfo>

// The resources live in a static library; the linker keeps them only when named.
static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

QIcon AppIcon(int number) {
    InitIconResources();
    static constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
    QIcon icon;
    for (const int size : kSizes) {
        const QString file = QStringLiteral(":/icons/%1-%2.png").arg(number).arg(size);
        if (QFileInfo::exists(file)) icon.addFile(file, QSize(size, size));
    }
    return icon;
}
