#include "dialogs/settings_pictures.h"

#include "widgets/display_face.h"

#include <QPainter>

#include <algorithm>

namespace {

// The system's 3-D edge colours: light and dark lines around a cell.
constexpr QColor kEdgeHighlight(255, 255, 255);
constexpr QColor kEdgeLight(227, 227, 227);
constexpr QColor kEdgeShadow(160, 160, 160);
constexpr QColor kEdgeDarkShadow(105, 105, 105);

// One pixel ring just inside `rect`: `topLeft` on the top and left sides,
// `bottomRight` on the others.
void DrawRing(QPainter& painter, QRect rect, QColor topLeft, QColor bottomRight) {
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), topLeft);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), topLeft);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
}

// A cell with a thin sunken border.
void DrawSunkenCell(QPainter& painter, QRect rect, QColor colour) {
    painter.fillRect(rect, colour);
    DrawRing(painter, rect, kEdgeDarkShadow, kEdgeLight);
}

// A square with a bump edge: a raised outer ring and a sunken inner one.
void DrawBumpSquare(QPainter& painter, QRect rect, QColor colour) {
    painter.fillRect(rect, colour);
    DrawRing(painter, rect, kEdgeLight, kEdgeDarkShadow);
    DrawRing(painter, rect.adjusted(1, 1, -1, -1), kEdgeShadow, kEdgeHighlight);
}

// Kept clear at the right and the bottom of a preview shown smaller, for the
// ink of a bold face that reaches past its advance.
constexpr double kPreviewMargin = 2;

QImage FilledPicture(QSize size, QColor face) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(face);
    return picture;
}

} // namespace

QImage DrawPalettePicture(const PaletteColours& colours, QColor face) {
    QImage picture = FilledPicture(kPalettePictureSize, face);
    QPainter painter(&picture);
    for (int column = 0; column < kPaletteColumns; ++column) {
        const int x = 2 + 12 * column;
        DrawSunkenCell(painter, QRect(x, 1, 10, 10), colours[0][column]);
        DrawSunkenCell(painter, QRect(x, 12, 10, 10), colours[1][column]);
    }
    return picture;
}

QImage DrawColourSamplePicture(QColor text, QColor back, QColor face) {
    QImage picture = FilledPicture(kColourSamplePictureSize, face);
    QPainter painter(&picture);
    DrawBumpSquare(painter, QRect(10, 10, 11, 11), back);
    DrawBumpSquare(painter, QRect(4, 4, 11, 11), text);
    return picture;
}

void DrawPreviewPicture(QImage& picture, const SettingsDraft& draft) {
    picture.fill(draft.backColour);
    QPainter painter(&picture);
    painter.setFont(QFont(InstalledDisplayFace(draft.fontName), draft.fontSize, QFont::Bold));
    painter.setPen(draft.textColour);
    // No layout box: only the line breaks wrap the text. Lines that would run
    // out of the picture are shown whole, smaller, keeping their proportions.
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
    const QRectF area(0, 0, picture.width(), picture.height());
    const QRectF needed = painter.boundingRect(area, flags, PreviewText());
    const double scale = std::min({1.0, (area.width() - kPreviewMargin) / needed.width(),
                                   (area.height() - kPreviewMargin) / needed.height()});
    painter.scale(scale, scale);
    painter.drawText(QRectF(0, 0, area.width() / scale, area.height() / scale), flags,
                     PreviewText());
}
