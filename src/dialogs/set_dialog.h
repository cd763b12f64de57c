#pragma once
// The settings dialog "設定" and the settings command around it.
//
//   RunSettingsCommand: ReadSettingsDraft ─> AskSettings (CSetDialog) ─OK─> StoreSettingsDraft
//                                                                      └──> the draft, to apply
//
// The dialog edits a SettingsDraft: four options, the effect set, the face,
// size and colours of the dictation text with a live preview. Only the valid
// extension list is changed at once, in place, on the file list's own list
// (lent through WM_APP+27), so Cancel does not undo it.

#include "dialogs/settings_draft.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QButtonGroup;
class DrillSettingsBox;
class QCheckBox;
class QLabel;
class QListWidget;
class SettingsPictureBox;

// What the dialog is shown with.
struct SettingsDialogRequest {
    QWidget* owner = nullptr;
    // Lends the valid extension list (WM_APP+27); none leaves the list empty.
    QObject* fileList = nullptr;
    SettingsDraft draft;
    // The font list, in the order the font database gives it.
    QStringList fontFamilies;
};

class CSetDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CSetDialog(const SettingsDialogRequest& request);

    // The values as they stand, the four check boxes included.
    SettingsDraft Draft() const;
    const PaletteColours& Palette() const { return m_palette; }
    const QImage& PreviewPicture() const { return m_previewPicture; }
    const QImage& ColourSamplePicture() const { return m_samplePicture; }

  protected:
    // Presses anywhere in the dialog are tested against the palette, which
    // does not take the mouse itself.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void FillExtensions();
    void AddExtension();
    void DeleteExtension();
    std::optional<PaletteCell> CellUnder(const QMouseEvent* event) const;
    void MakeColour(PaletteCell cell);
    void RedrawPalette();
    void RedrawColourSample();
    void RedrawPreview();

    SettingsDraft m_draft;
    QStringList m_fontFamilies;
    PaletteColours m_palette;
    QPointer<QObject> m_fileList;

    std::array<QCheckBox*, 6> m_options{};
    DrillSettingsBox* m_drill = nullptr;
    QButtonGroup* m_effects;
    QListWidget* m_extensions;
    QListWidget* m_fontList;
    // The chosen face, and the face that stands in when it is not installed.
    QLabel* m_faceName;
    QListWidget* m_sizeList;
    SettingsPictureBox* m_paletteBox;
    SettingsPictureBox* m_sampleBox;
    SettingsPictureBox* m_previewBox;
    QImage m_previewPicture;
    QImage m_samplePicture;
};

// The dialog's values after OK, nothing after Cancel.
using SettingsDialogHandler =
    std::function<std::optional<SettingsDraft>(const SettingsDialogRequest& request)>;

// Replaces the dialog (tests) and returns the handler it replaces; an empty
// handler brings the real dialog back.
SettingsDialogHandler SetSettingsDialogHandler(SettingsDialogHandler handler);

std::optional<SettingsDraft> AskSettings(const SettingsDialogRequest& request);

// The frame's settings command: reads the settings into a draft, shows the
// dialog owned by `frame` with `fileList` lending the extension list, and on
// OK stores the whole draft and returns it for the frame to apply. Nothing is
// stored after Cancel (the extension list keeps its changes).
std::optional<SettingsDraft> RunSettingsCommand(QWidget* frame, QObject* fileList);
