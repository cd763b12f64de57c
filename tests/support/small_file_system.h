#pragma once
// A file system of a few pages (tmpfs) mounted for this test process alone, in a
// mount namespace of its own. Root writes no further than its size, nor into it
// while it is read-only, so the full-disk and read-only paths run in CI too.

#include <QString>

class SmallFileSystem {
  public:
    // Mounts it at `mountPoint` (made if missing). Where the process may not
    // mount, IsMounted() is false and WhyNot() says why.
    explicit SmallFileSystem(QString mountPoint, int kibibytes = 256);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool IsMounted() const { return m_mounted; }
    const QString& WhyNot() const { return m_whyNot; }
    const QString& Path() const { return m_mountPoint; }

    // Takes every free byte with a filler file; FreeSpace() removes it again.
    void Fill();
    void FreeSpace();
    void SetReadOnly(bool readOnly);

  private:
    QString FillerPath() const { return m_mountPoint + QStringLiteral("/.filler"); }

    QString m_mountPoint;
    bool m_mounted = false;
    QString m_whyNot;
};
