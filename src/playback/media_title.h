#pragma once
// The main window's title: "タルヴァン", or, while the setting "titlecap" is on
// and a medium is open, its file name followed by " - タルヴァン".

#include "base/settings.h"
#include "files/sidecar_paths.h"
#include "platform/settings_store.h"

#include <QString>

class MediaTitle {
  public:
    MediaTitle() : m_showsFileName(IsNotZero(Setting::kTitleCaption)) {}

    void SetShowsFileName(bool on) { m_showsFileName = on; }

    // An empty path: no medium is open.
    QString For(const QString& mediaPath) const {
        static const QString kTitle = QStringLiteral("タルヴァン");
        if (!m_showsFileName || mediaPath.isEmpty()) return kTitle;
        return FileNameOf(mediaPath) + QStringLiteral(" - ") + kTitle;
    }

  private:
    bool m_showsFileName;
};
