#include "favorites/favorite_icons.h"

// The resources live in a static library; the linker keeps them only when named.
static void InitFavoriteResources() {
    Q_INIT_RESOURCE(favorites);
}

namespace {
constexpr QSize kRowImage(16, 15);
constexpr QSize kButtonImage(16, 16);

// Image `index` of a strip of images of `size` side by side.
QPixmap ImageOfStrip(const QString& resource, QSize size, int index) {
    InitFavoriteResources();
    const QPixmap strip(resource);
    return strip.copy(QRect(QPoint(index * size.width(), 0), size));
}
} // namespace

QPixmap FavoriteIconImage(FavoriteIcon icon) {
    return ImageOfStrip(QStringLiteral(":/bmp/176.png"), kRowImage, static_cast<int>(icon));
}

QIcon FavoriteIconOf(FavoriteIcon icon) {
    return QIcon(FavoriteIconImage(icon));
}

QIcon AddFavoriteButtonIcon(FavoriteIcon icon) {
    return QIcon(
        ImageOfStrip(QStringLiteral(":/bmp/169.png"), kButtonImage, static_cast<int>(icon)));
}
