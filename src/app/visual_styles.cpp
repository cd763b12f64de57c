/*
 * Turns a scheme number into a name or into the look of the whole program. Both public functions
 * look the number up with SchemeOf in one constant table; ApplyVisualStyle then sets the Fusion
 * style and a palette built from that row. Nothing is remembered here, so the caller stores the
 * choice.
 */
#include "app/visual_styles.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace {

// The colours are written as 0xRRGGBB without alpha; QColor::fromRgb ignores alpha and makes them
// opaque.
struct Scheme {
    int style;
    const char16_t* name;
    QRgb window;
    QRgb button;
    QRgb highlight;
    QRgb text;
    QRgb base;
};

// Four light schemes and one dark one, each a real Fusion palette.
constexpr Scheme kSchemes[] = {
    {111, u"", 0xF0F0F0, 0xF0F0F0, 0x3875D7, 0x000000, 0xFFFFFF},
    {112, u"", 0xF3F3F3, 0xECECEC, 0x4A6EA9, 0x000000, 0xFFFFFF},
    {113, u"", 0xEFEFEF, 0xEFEFEF, 0x308CC6, 0x000000, 0xFFFFFF},
    {114, u"Office 2003 スタイル", 0xDDE8F7, 0xC4D8F2, 0x3165C4, 0x000000, 0xFFFFFF},
    {115, u"Visual Studio .NET 2005 スタイル", 0xEEEDE5, 0xE3E1D6, 0x316AC5, 0x000000, 0xFFFFFF},
    {116, u"Office 2007 ブルー スタイル", 0xD5E4F2, 0xBFDBFF, 0x2B5797, 0x15428B, 0xFFFFFF},
    {117, u"Office 2007 ブラック スタイル", 0x535353, 0x6A6A6A, 0xE5A020, 0xF0F0F0, 0x3C3C3C},
    {118, u"Office 2007 シルバー スタイル", 0xE4E7EC, 0xD0D4DB, 0x5D6D82, 0x000000, 0xFFFFFF},
    {119, u"Office 2007 アクア スタイル", 0xD8EEF2, 0xB9E1E8, 0x1F8A9E, 0x0A3A44, 0xFFFFFF},
};

const Scheme& SchemeOf(int style) {
    for (const Scheme& scheme : kSchemes) {
        if (scheme.style == style) return scheme;
    }
    // Index 3 is the row of 114, so rows put in before it would change the fallback.
    return kSchemes[3];
}

} // namespace

QString VisualStyleName(int style) {
    return QString::fromUtf16(SchemeOf(style).name);
}

void ApplyVisualStyle(int style) {
    const Scheme& scheme = SchemeOf(style);
    // The style goes first, because changing it can reset the application's palette.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // This constructor derives the remaining roles from the two colours, so the explicit ones must
    // follow it.
    QPalette palette(QColor::fromRgb(scheme.button), QColor::fromRgb(scheme.window));
    palette.setColor(QPalette::WindowText, QColor::fromRgb(scheme.text));
    palette.setColor(QPalette::ButtonText, QColor::fromRgb(scheme.text));
    palette.setColor(QPalette::Text, QColor::fromRgb(scheme.text));
    palette.setColor(QPalette::Base, QColor::fromRgb(scheme.base));
    palette.setColor(QPalette::Highlight, QColor::fromRgb(scheme.highlight));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // What is disabled (a menu item, the CAP and NUM indicators) must look it:
    // its text halfway between the text and the window colour.
    const QColor text = QColor::fromRgb(scheme.text);
    const QColor window = QColor::fromRgb(scheme.window);
    // For 117 each channel is (240 + 83) / 2 = 161, a grey between the light text and the dark
    // window.
    const QColor greyed((text.red() + window.red()) / 2, (text.green() + window.green()) / 2,
                        (text.blue() + window.blue()) / 2);
    // Comes after the calls without a group, which set the disabled colours as well and would
    // overwrite these.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, greyed);
    QApplication::setPalette(palette);
}
