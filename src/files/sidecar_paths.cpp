/*
 * Works out the paths of a medium's companion files by cutting and joining strings, without a look
 * at the disk.
 */
#include "files/sidecar_paths.h"

QString SidecarPath(const QString& mediaPath, QStringView extension) {
    const QString fileName = FileNameOf(mediaPath);
    // Searched in the file name alone, so a dot in a folder is no extension: "/a.b/song" gives
    // "/a.b/song.prl".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString baseName = dot < 0 ? fileName : fileName.left(dot);
    return FolderOf(mediaPath) + u'/' + baseName + extension.toString();
}

QString FileNameOf(const QString& path) {
    // Without a slash lastIndexOf gives -1, and mid(0) is the whole path.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

QString ModelAnswerPath(const QString& mediaPath) {
    return SidecarPath(mediaPath, u".fofk");
}
QString RangeFilePath(const QString& mediaPath) {
    return SidecarPath(mediaPath, u".prl");
}
QString SentenceAnswersPath(const QString& mediaPath) {
    return SidecarPath(mediaPath, u".sentences.tsv");
}

QStringList SidecarsOf(const QString& mediaPath) {
    return {ModelAnswerPath(mediaPath), RangeFilePath(mediaPath), SentenceAnswersPath(mediaPath)};
}
