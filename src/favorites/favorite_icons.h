#pragma once
// The favorites' images: the folder and the disc of the rows and of the
// frame's favorites menu (16 x 15), and the two toolbar buttons (16 x 16).

#include "favorites/favorite_list.h"

#include <QIcon>
#include <QPixmap>

QPixmap FavoriteIconImage(FavoriteIcon icon);
QIcon FavoriteIconOf(FavoriteIcon icon);

// The toolbar's button images: the folder (adds the folder being played) or
// the disc (adds the file being played), each with a star.
QIcon AddFavoriteButtonIcon(FavoriteIcon icon);
