#pragma once
// The face that text set in a stored face is drawn with. A face that is not
// installed ("Comic Sans MS", "ＭＳ ゴシック" on a Linux desktop) would be
// replaced by whatever the font system finds nearest, which can be a script
// face that is hard to read. In its place comes IPAGothic when it is
// installed, since the interface and much of what is typed is Japanese and it
// is plain to read in both scripts; otherwise the platform's general sans face.
// The stored face itself is never changed.

#include <QString>
#include <QStringList>

inline const QString kJapaneseDisplayFace = QStringLiteral("IPAGothic");

// The font database names a family that several foundries make once for each
// of them, "C059 [UKWN]" and "C059 [urw]": the family without its foundry.
QString FamilyName(const QString& fontName);

// `installedFamilies` as the font database gives them ("C059 [urw]" is the
// family "C059"); a face, with or without its foundry, is installed when a
// family has its name, ignoring case.
QString DisplayFace(const QString& storedFace, const QStringList& installedFamilies,
                    const QString& generalFace);
// The same with the installed families and the general face of the font database.
QString InstalledDisplayFace(const QString& storedFace);

// The face as the settings dialog names it: the face alone when it is drawn as
// it is, "Comic Sans MS（未インストール: IPAGothic で表示）" when another stands in.
QString FaceWithSubstitute(const QString& storedFace, const QString& displayFace);
