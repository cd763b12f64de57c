/*
 * Chooses a face by trying the stored face, then the Japanese one, and falls back on the general
 * one, which is returned without being looked up. Both sides of each comparison go through
 * FamilyName, so a foundry suffix on either does not matter.
 */
#include "widgets/display_face.h"

#include <QFontDatabase>

#include <algorithm>

namespace {

bool IsInstalled(const QString& face, const QStringList& installedFamilies) {
    const QString wanted = FamilyName(face);
    // An empty face counts as not installed, so DisplayFace moves on to the next choice.
    return !wanted.isEmpty() &&
           std::any_of(installedFamilies.cbegin(), installedFamilies.cend(),
                       [&wanted](const QString& family) {
                           return FamilyName(family).compare(wanted, Qt::CaseInsensitive) == 0;
                       });
}

} // namespace

QString FamilyName(const QString& fontName) {
    const qsizetype foundry = fontName.lastIndexOf(QStringLiteral(" ["));
    // "C059 [urw]" has its suffix at index 4 and gives "C059"; a name that does not end in a
    // bracket comes back whole.
    if (foundry < 0 || !fontName.endsWith(u']')) return fontName;
    return fontName.left(foundry);
}

QString DisplayFace(const QString& storedFace, const QStringList& installedFamilies,
                    const QString& generalFace) {
    if (IsInstalled(storedFace, installedFamilies)) return storedFace;
    if (IsInstalled(kJapaneseDisplayFace, installedFamilies)) return kJapaneseDisplayFace;
    return generalFace;
}

QString InstalledDisplayFace(const QString& storedFace) {
    return DisplayFace(storedFace, QFontDatabase::families(),
                       QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
}

QString FaceWithSubstitute(const QString& storedFace, const QString& displayFace) {
    if (displayFace == storedFace) return storedFace;
    return QStringLiteral("%1（未インストール: %2 で表示）").arg(storedFace, displayFace);
}
