/*
 * Drives the settings dialog as a learner would, with presses on its palette, lists and buttons,
 * and checks the draft it builds, the pictures it draws and the settings it stores. A request
 * carries a draft, the font families and, where needed, the file list into the dialog; the draft
 * changes with each press, and the settings are written when it is accepted. The extension list is
 * the exception: it is edited in place and keeps its changes even after Cancel. Handlers stand in
 * for the modal boxes, and each test starts in a new TestWorld, so nothing stored by one reaches
 * another.
 */
#include "dialogs/add_kaku_dlg.h"
#include "dialogs/colour_chooser.h"
#include "dialogs/set_dialog.h"
#include "dialogs/settings_pictures.h"
#include "files/media_file_list.h"
#include "platform/settings_store.h"
#include "test_world.h"
#include "widgets/display_face.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using OptionalCell = std::optional<PaletteCell>;
// Makes the optional cell known to Qt's meta-type system, through which a data column is handed to
// QFETCH. The macro has to stand outside every namespace, hence its place above the anonymous one.
Q_DECLARE_METATYPE(OptionalCell)

namespace {

// Colours that no palette cell has, so that a press that hits nothing shows.
const QColor kStartText(1, 2, 3);
// Differs from kStartText too, so a press that changes the wrong one of the two colours is
// noticed.
const QColor kStartBack(4, 5, 6);

// Finds a button by its exact label, so a changed label in the dialog gives null here. With equal
// labels the first one found is taken.
QPushButton* ButtonOf(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// The same search for check boxes and radio buttons: Widget may be any class that has text().
template <typename Widget> Widget* ByText(QWidget* dialog, const QString& text) {
    for (Widget* widget : dialog->findChildren<Widget*>()) {
        if (widget->text() == text) return widget;
    }
    return nullptr;
}

// By object name, because a list has no label of its own to search for.
QListWidget* ListOf(QWidget* dialog, const QString& name) {
    return dialog->findChild<QListWidget*>(name);
}

QStringList RowsOf(QListWidget* list) {
    QStringList rows;
    for (int row = 0; row < list->count(); ++row)
        rows << list->item(row)->text();
    return rows;
}

// Asks for the selection and not the current row, because a list can have a current row with
// nothing selected. Returns -1 when nothing is.
int SelectedRow(QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

// A point of the palette box, in the dialog's coordinates.
QPoint PalettePoint(CSetDialog& dialog, QPoint inBox) {
    // Tests give points relative to the box, while the presses go to the dialog or its window, so
    // each point is shifted by the place of the box.
    return dialog.findChild<QWidget*>(QStringLiteral("palette"))->mapTo(&dialog, inBox);
}

// What the learner's double-click delivers: a press and a release, then the
// double-click and a release.
void DoubleClick(QWidget* widget, QPoint point) {
    // This first click is not padding: the palette takes the cell's colour on it, and the chooser
    // that the double-click opens starts from that colour.
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
}

void DoubleClickItem(QListWidget* list, int row) {
    // The rectangle is in the viewport's coordinates, so the row must be scrolled into view first
    // or the press lands outside the list.
    DoubleClick(list->viewport(), list->visualItemRect(list->item(row)).center());
}

// The dialog shown without a modal loop, the way the tests drive it.
struct ShownDialog {
    // Owns the dialog, which is destroyed when the test's local variable goes out of scope, also
    // after a failed check.
    std::unique_ptr<CSetDialog> dialog;
    explicit ShownDialog(const SettingsDialogRequest& request)
        : dialog(std::make_unique<CSetDialog>(request)) {
        dialog->show();
        // When this fails it leaves the constructor only; the test is marked as failed and carries
        // on with the dialog.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // Lets a test write dialog->Draft(); where a plain widget pointer is needed it takes
    // dialog.dialog.get().
    CSetDialog* operator->() const { return dialog.get(); }
};

} // namespace

class TestSetDialog : public QObject {
    Q_OBJECT
  private:
    // Made anew for each test and each data row. The tests of the default values count on finding
    // nothing stored.
    std::unique_ptr<TestWorld> m_world;
    // What was installed before each test, as the setters return it, so that cleanup() can put it
    // back.
    ColourChooserHandler m_previousChooser;
    ExtensionEntryHandler m_previousEntry;
    SettingsDialogHandler m_previousDialog;

    // The list box and the extension buttons need a file list, so only the tests that edit
    // extensions pass one. The single family "Face" is enough for tests that do not look at fonts.
    static SettingsDialogRequest RequestWith(QObject* fileList = nullptr) {
        SettingsDraft draft;
        draft.textColour = kStartText;
        draft.backColour = kStartBack;
        return {.fileList = fileList, .draft = draft, .fontFamilies = {QStringLiteral("Face")}};
    }

  private slots:
    void init() {
        m_world = std::make_unique<TestWorld>();
        // A real colour box would wait for a user who is not there. This one stops the run at once
        // if a test opens it without having installed an answer.
        m_previousChooser = SetColourChooserHandler([](QWidget*, QColor) -> std::optional<QColor> {
            qFatal("colour chooser not expected");
        });
        m_previousEntry = SetExtensionEntryHandler(
            [](QWidget*) -> std::optional<QString> { qFatal("extension entry not expected"); });
        m_previousDialog = SetSettingsDialogHandler({});
    }
    // Puts the earlier handlers back, since those of a test often refer to its local variables,
    // which no longer exist.
    void cleanup() {
        SetColourChooserHandler(m_previousChooser);
        SetExtensionEntryHandler(m_previousEntry);
        SetSettingsDialogHandler(m_previousDialog);
        // After the handlers, so that none installed for this world outlives it.
        m_world.reset();
    }

    // Presses on the dialog at points of the palette box: the left button
    // takes the cell as the text colour, the right one as the background;
    // a press that misses changes neither.
    void paletteClicks_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<OptionalCell>("cell");
        const OptionalCell none;
        // The cells begin at x 4 and y 3 of the box. The rows around this one step a pixel outside
        // to show where the edge is.
        QTest::newRow("first cell, top-left") << QPoint(4, 3) << OptionalCell({0, 0});
        QTest::newRow("above the cells") << QPoint(4, 2) << none;
        // The two rows of cells meet without a dead line: 13 still belongs to the upper one and 14
        // to the lower, which goes on to 23.
        QTest::newRow("dy 13 is row 0") << QPoint(8, 13) << OptionalCell({0, 0});
        QTest::newRow("dy 14 is row 1") << QPoint(8, 14) << OptionalCell({1, 0});
        QTest::newRow("last line of row 1") << QPoint(8, 23) << OptionalCell({1, 0});
        QTest::newRow("below the cells") << QPoint(8, 24) << none;
        QTest::newRow("left of the cells") << QPoint(3, 8) << none;
        // A column is 12 pixels, ten of colour and two of gap, and the gap belongs to the cell on
        // its left. Counted from 4, x 15 gives 11 / 12 = 0 and x 16 gives 12 / 12 = 1.
        QTest::newRow("cell's last column") << QPoint(13, 8) << OptionalCell({0, 0});
        QTest::newRow("gap, first pixel") << QPoint(14, 8) << OptionalCell({0, 0});
        QTest::newRow("gap, second pixel") << QPoint(15, 8) << OptionalCell({0, 0});
        QTest::newRow("next cell") << QPoint(16, 8) << OptionalCell({0, 1});
        // 171 - 4 = 167, and 167 / 12 is 13, the last column. One pixel further gives 14, which no
        // cell has.
        QTest::newRow("last cell, its gap") << QPoint(171, 20) << OptionalCell({1, 13});
        QTest::newRow("right of the cells") << QPoint(172, 20) << none;
    }
    void paletteClicks() {
        QFETCH(QPoint, point);
        QFETCH(OptionalCell, cell);
        // The hit test by itself first, so that a failure shows whether the arithmetic is wrong or
        // the way a press reaches it.
        QCOMPARE(PaletteHitTest(point), cell);

        ShownDialog dialog(RequestWith());
        // The cell is looked into only when there is one; for a miss the expected colour is not
        // used.
        const QColor expected = cell ? DefaultPalette()[cell->row][cell->column] : QColor();
        // Through the window, as the learner's presses come: the palette box lets them through.
        QWindow* window = dialog->windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {}, PalettePoint(*dialog.dialog, point));
        QCOMPARE(dialog->Draft().textColour, cell ? expected : kStartText);
        QCOMPARE(dialog->Draft().backColour, kStartBack);

        QTest::mouseClick(window, Qt::RightButton, {}, PalettePoint(*dialog.dialog, point));
        QCOMPARE(dialog->Draft().backColour, cell ? expected : kStartBack);
        // The text colour is still the one from the left press, so the right press changed only
        // the background.
        QCOMPARE(dialog->Draft().textColour, cell ? expected : kStartText);
    }

    // What the palette shows under a point is what a press there picks.
    void paletteShowsWhatItPicks() {
        const PaletteColours colours = DefaultPalette();
        // Drawn with magenta around the cells, so a cell out of place would show it at a checked
        // point.
        const QImage picture = DrawPalettePicture(colours, Qt::magenta);
        // 14 columns of 12 pixels and a margin of 2 make 170.
        QCOMPARE(picture.size(), QSize(170, 23));
        for (int row = 0; row < kPaletteRows; ++row) {
            for (int column = 0; column < kPaletteColumns; ++column) {
                // The middle of a cell in the picture: for row 1, column 3 that is 2 + 36 + 5 = 43
                // across and 17 down.
                const QPoint centre(2 + 12 * column + 5, row == 0 ? 6 : 17);
                QCOMPARE(picture.pixelColor(centre), colours[row][column]);
                // The picture sits 2 pixels into the box.
                QCOMPARE(PaletteHitTest(centre + QPoint(2, 2)), OptionalCell({row, column}));
            }
        }
    }

    // A right click changes only the background: the sample shows the new
    // background square behind the unchanged text square, and the preview
    // is filled with it.
    void colourSampleAndPreviewFollowTheColours() {
        ShownDialog dialog(RequestWith());
        // x is 4 + 24 + 5 = 33, which is column 2, and y 18 is in row 1; that cell is pure red.
        QTest::mouseClick(dialog.dialog.get(), Qt::RightButton, {},
                          PalettePoint(*dialog.dialog, QPoint(4 + 12 * 2 + 5, 18)));
        const QImage sample = dialog->ColourSamplePicture();
        QCOMPARE(sample.size(), QSize(24, 23));
        QCOMPARE(sample.pixelColor(8, 8), kStartText);
        // The two squares overlap. At (8, 8) the text colour lies on top, and at (18, 18) only the
        // background square reaches.
        QCOMPARE(sample.pixelColor(18, 18), QColor(255, 0, 0));
        // The bottom right corner is clear of the text, so it shows the fill alone.
        QCOMPARE(dialog->PreviewPicture().pixelColor(dialog->PreviewPicture().width() - 1,
                                                     dialog->PreviewPicture().height() - 1),
                 QColor(255, 0, 0));
    }

    // Double-click: the first press takes the cell as the text colour, then
    // the chooser starts from it; OK makes the chosen colour the text colour
    // and that cell's colour, Cancel leaves the first press's colour.
    void doubleClickMakesAColour_data() {
        QTest::addColumn<std::optional<QColor>>("chosen");
        QTest::newRow("OK") << std::optional<QColor>(QColor(10, 20, 30));
        QTest::newRow("Cancel") << std::optional<QColor>();
    }
    void doubleClickMakesAColour() {
        QFETCH(std::optional<QColor>, chosen);
        ShownDialog dialog(RequestWith());
        QList<QColor> asked;
        SetColourChooserHandler([&](QWidget* owner, QColor initial) {
            // A QCOMPARE that fails does a plain return, which does not compile in a lambda that
            // returns a value. The inner lambda returns nothing and gives it a place.
            [&] { QCOMPARE(owner, static_cast<QWidget*>(dialog.dialog.get())); }();
            asked << initial;
            return chosen;
        });
        const QColor cellColour = DefaultPalette()[1][3];
        // x is 4 + 36 + 1 = 41, column 3, and y 16 is in row 1: the cell whose colour was read
        // above.
        DoubleClick(dialog.dialog.get(), PalettePoint(*dialog.dialog, QPoint(4 + 12 * 3 + 1, 16)));
        // Asked exactly once, starting from the colour that the first press had already taken.
        QCOMPARE(asked, QList<QColor>{cellColour});
        QCOMPARE(dialog->Draft().textColour, chosen.value_or(cellColour));
        // The chosen colour becomes the cell's as well, but only in this dialog's palette, so a
        // later press there would pick it.
        QCOMPARE(dialog->Palette()[1][3], chosen.value_or(cellColour));
        QCOMPARE(dialog->Draft().backColour, kStartBack);

        // A double-click that misses the palette asks nothing.
        DoubleClick(dialog.dialog.get(), PalettePoint(*dialog.dialog, QPoint(4, 24)));
        QCOMPARE(asked.size(), 1);
    }

    // Adding and deleting work at once on the file list's own list: the list
    // box sorts what it opens with and shows new entries at the end; a
    // delete removes the first equal entry, case-sensitively.
    void extensionsAreEditedInPlace() {
        MediaFileList files;
        // A double entry and one that differs only in case, to tell which of several like entries
        // a delete takes.
        files.Extensions() = ExtensionList{QStringLiteral("wav"), QStringLiteral("mp3"),
                                           QStringLiteral("WAV"), QStringLiteral("mp3")};
        ShownDialog dialog(RequestWith(&files));
        QListWidget* shown = ListOf(dialog.dialog.get(), QStringLiteral("extensions"));
        // The list box sorts its rows, while the file list keeps its own order, as the check of
        // the entries further down shows. A row number is therefore no index into the entries.
        QCOMPARE(RowsOf(shown), QStringList({"mp3", "mp3", "wav", "WAV"}));

        std::optional<QString> answer = QStringLiteral("ogg");
        // Takes answer by reference, so each press below gets the value it has at that moment.
        SetExtensionEntryHandler([&](QWidget*) { return answer; });
        QTest::mouseClick(ButtonOf(dialog.dialog.get(), QStringLiteral("追加")), Qt::LeftButton);
        answer = QStringLiteral("aac");
        QTest::mouseClick(ButtonOf(dialog.dialog.get(), QStringLiteral("追加")), Qt::LeftButton);
        // No value stands for a cancelled entry box: the third press adds nothing.
        answer.reset();
        QTest::mouseClick(ButtonOf(dialog.dialog.get(), QStringLiteral("追加")), Qt::LeftButton);
        QCOMPARE(RowsOf(shown), QStringList({"mp3", "mp3", "wav", "WAV", "ogg", "aac"}));
        QCOMPARE(files.Extensions().entries,
                 QStringList({"wav", "mp3", "WAV", "mp3", "ogg", "aac"}));
        // Already in force with the dialog still open, before any OK.
        QVERIFY(files.HasValidExtension(QStringLiteral("/music/a.ogg")));

        // Nothing selected: refused, nothing removed.
        QTest::mouseClick(ButtonOf(dialog.dialog.get(), QStringLiteral("削除")), Qt::LeftButton);
        const QList<MessageRequest> boxes = m_world->TakeMessages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("削除したい項目を選択してください"));
        QCOMPARE(boxes[0].caption, QStringLiteral("Talvane"));
        QCOMPARE(boxes[0].buttons, MessageButtons::Ok);
        QCOMPARE(files.Extensions().entries.size(), 6);

        // The second "mp3" row takes the first "mp3" entry; "WAV" leaves "wav".
        shown->setCurrentRow(1);
        QTest::mouseClick(ButtonOf(dialog.dialog.get(), QStringLiteral("削除")), Qt::LeftButton);
        // With one row gone "WAV" has moved up from 3 to 2.
        shown->setCurrentRow(2);
        QTest::mouseClick(ButtonOf(dialog.dialog.get(), QStringLiteral("削除")), Qt::LeftButton);
        QCOMPARE(RowsOf(shown), QStringList({"mp3", "wav", "ogg", "aac"}));
        QCOMPARE(files.Extensions().entries, QStringList({"wav", "mp3", "ogg", "aac"}));

        // The deleted row's selection does not pass to another row.
        QTest::mouseClick(ButtonOf(dialog.dialog.get(), QStringLiteral("削除")), Qt::LeftButton);
        QCOMPARE(m_world->TakeMessages().size(), 1);
        QCOMPARE(files.Extensions().entries.size(), 4);
    }

    // OK stores every value, the options as 1 / 0 and the colours as
    // 0x00BBGGRR, and returns them for the frame to apply.
    void okStoresEverything() {
        MediaFileList files;
        files.Extensions() = ExtensionList{QStringLiteral("wav")};
        QStringList families = QFontDatabase::families();
        if (families.isEmpty()) QSKIP("no font installed");
        // Set inside the handler and compared after the command has returned.
        QString face; // the last row of the font list

        // RunSettingsCommand() calls this in place of the modal dialog. It drives a real dialog
        // made from the same request and gives back the accepted draft, so reading, editing and
        // storing are all covered.
        SetSettingsDialogHandler([&](const SettingsDialogRequest& request) {
            std::optional<SettingsDraft> result;
            // The checks need a function that returns nothing. If one fails, result stays empty
            // and the check on the returned draft fails too.
            [&] {
                QCOMPARE(request.fileList, static_cast<QObject*>(&files));
                QCOMPARE(request.fontFamilies, families);
                ShownDialog dialog(request);
                CSetDialog* d = dialog.dialog.get();
                // Each option is clicked once, so every one ends as the opposite of its default.
                // The stored values below are 0 for those that start on and 1 for those that start
                // off.
                for (const char* option :
                     {"サブフォルダからも検索", "速度変更機能有効",
                      "タイトルバーへファイル名を表示", "模範解答上書き時に確認画面表示",
                      "文を打ち終えたら次の範囲へ進む", "句読点・数字の入力をミスにしない",
                      "入力中は休止を延ばす"}) {
                    ByText<QCheckBox>(d, QString::fromUtf8(option))->click();
                }
                d->findChild<QSpinBox*>(QStringLiteral("drillrep"))->setValue(5);
                // What is not a number is dropped and what is too high is lowered to the limit:
                // "80, x, 300" is stored as "80,200".
                d->findChild<QLineEdit*>(QStringLiteral("drillspeeds"))
                    ->setText(QStringLiteral("80, x, 300"));
                // Far above what is allowed, so the stored pause is the longest one.
                d->findChild<QSpinBox*>(QStringLiteral("drillpause"))->setValue(99999);
                ByText<QRadioButton>(d, QStringLiteral("ドラム"))->click();
                QListWidget* fonts = ListOf(d, QStringLiteral("fonts"));
                // Brings the last row into view, without which its rectangle would lie outside the
                // visible part.
                fonts->scrollToBottom();
                face = fonts->item(fonts->count() - 1)->text();
                DoubleClickItem(fonts, fonts->count() - 1);
                QListWidget* sizes = ListOf(d, QStringLiteral("sizes"));
                sizes->scrollToTop();
                // The sizes begin at 4, so row 1 is size 5.
                DoubleClickItem(sizes, 1);
                // Text: palette (0, 13) = (128, 64, 0); background: (1, 13) = (255, 128, 64).
                QTest::mouseClick(d, Qt::LeftButton, {}, PalettePoint(*d, QPoint(4 + 156, 5)));
                QTest::mouseClick(d, Qt::RightButton, {}, PalettePoint(*d, QPoint(4 + 156, 20)));
                // The preview is drawn in the chosen face and colours.
                const QImage preview = d->PreviewPicture();
                QCOMPARE(preview.pixelColor(preview.width() - 1, 0), QColor(255, 128, 64));
                // Searches the left half, where the lines begin, and stops at the first pixel that
                // is not background.
                bool textDrawn = false;
                for (int y = 0; y < preview.height() && !textDrawn; ++y) {
                    for (int x = 0; x < preview.width() / 2 && !textDrawn; ++x)
                        textDrawn = preview.pixelColor(x, y) != QColor(255, 128, 64);
                }
                QVERIFY(textDrawn);
                QTest::mouseClick(ButtonOf(d, QStringLiteral("OK")), Qt::LeftButton);
                QCOMPARE(d->result(), int(QDialog::Accepted));
                result = d->Draft();
            }();
            return result;
        });

        // Without a parent window; the file list is passed through to the request.
        const std::optional<SettingsDraft> applied = RunSettingsCommand(nullptr, &files);
        QVERIFY(applied);
        QCOMPARE(applied->subSeek, false);
        QCOMPARE(applied->speedChange, true);
        QCOMPARE(applied->titleCaption, true);
        QCOMPARE(applied->modelOverwrite, false);
        QCOMPARE(applied->effectSet, 1);
        QCOMPARE(applied->fontName, face);
        QCOMPARE(applied->fontSize, 5);
        QCOMPARE(applied->textColour, QColor(128, 64, 0));
        QCOMPARE(applied->backColour, QColor(255, 128, 64));

        QCOMPARE(ReadSetting(Setting::kSubSeek), 0);
        QCOMPARE(ReadSetting(Setting::kSpeedChange), 1);
        QCOMPARE(ReadSetting(Setting::kTitleCaption), 1);
        QCOMPARE(ReadSetting(Setting::kModelOverwrite), 0);
        QCOMPARE(ReadSetting(Setting::kSentenceNext), 0);
        QCOMPARE(ReadSetting(Setting::kNonLetterNoMiss), 1);
        QCOMPARE(ReadSetting(Setting::kDrillRepeats), 5);
        QCOMPARE(ReadSetting(Setting::kDrillSpeeds), QStringLiteral("80,200"));
        QCOMPARE(ReadSetting(Setting::kDrillPause), DrillSettings::kLongestPauseMs);
        QCOMPARE(ReadSetting(Setting::kDrillHoldTyping), 0);
        QCOMPARE(ReadSetting(Setting::kEffect), 1);
        QCOMPARE(ReadSetting(Setting::kDictationFont), face);
        QCOMPARE(ReadSetting(Setting::kDictationFontSize), 5);
        // Red is the lowest byte: (128, 64, 0) is 80, 40, 00 in hex and is stored as 00 40 80. In
        // the same way (255, 128, 64) becomes 40 80 FF.
        QCOMPARE(ReadSetting(Setting::kTextColour), 0x004080);
        QCOMPARE(ReadSetting(Setting::kBackColour), 0x4080FF);
    }

    // Cancel stores nothing, but what was done to the extension list stays.
    void cancelStoresNothing() {
        MediaFileList files;
        files.Extensions() = ExtensionList{QStringLiteral("wav")};
        // Stored beforehand, so that "unchanged" means these values and not merely that nothing is
        // there.
        WriteSetting(Setting::kSubSeek, 1);
        WriteSetting(Setting::kDictationFontSize, 30);
        WriteSetting(Setting::kBackColour, 0x123456);
        WriteSetting(Setting::kEffect, 2);
        SetExtensionEntryHandler(
            [](QWidget*) { return std::optional<QString>(QStringLiteral("mp4")); });

        SetSettingsDialogHandler([&](const SettingsDialogRequest& request) {
            [&] {
                ShownDialog dialog(request);
                CSetDialog* d = dialog.dialog.get();
                ByText<QCheckBox>(d, QStringLiteral("サブフォルダからも検索"))->click();
                ByText<QRadioButton>(d, QStringLiteral("銃声"))->click();
                QTest::mouseClick(d, Qt::RightButton, {}, PalettePoint(*d, QPoint(5, 5)));
                QTest::mouseClick(ButtonOf(d, QStringLiteral("追加")), Qt::LeftButton);
                QTest::mouseClick(ButtonOf(d, QStringLiteral("キャンセル")), Qt::LeftButton);
                QCOMPARE(d->result(), int(QDialog::Rejected));
            }();
            return std::optional<SettingsDraft>();
        });

        // No draft comes back, which tells the caller that there is nothing to apply.
        QVERIFY(!RunSettingsCommand(nullptr, &files));
        QCOMPARE(ReadSetting(Setting::kSubSeek), 1);
        QCOMPARE(ReadSetting(Setting::kDictationFontSize), 30);
        QCOMPARE(ReadSetting(Setting::kBackColour), 0x123456);
        QCOMPARE(ReadSetting(Setting::kEffect), 2);
        // The entry added before Cancel is kept, because it went into the file list at the press
        // of the button.
        QCOMPARE(files.Extensions().entries, QStringList({"wav", "mp4"}));
    }

    // What the dialog opens with, from stored values: a face that begins no
    // entry and a size outside 4..48 fall back; an effect set out of range
    // checks "銃声" and is kept until a button is clicked.
    void storedValuesFallBack_data() {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QString>("storedFace");
        QTest::addColumn<QString>("storedSize");
        QTest::addColumn<int>("storedEffect");
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("faceRow");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("radio");

        // The order matters: a start of a name picks the first entry that begins with it, so
        // "DejaVu" gives row 2 and not 3.
        const QStringList families{"Alpha", "Comic Sans MS", "DejaVu Sans", "DejaVu Sans Mono"};
        // A null string, or -1 for the effect, means that the setting is not written at all, which
        // is different from a stored bad value.
        QTest::newRow("nothing stored")
            << families << QString() << QString() << -1 << "Comic Sans MS" << 1 << 20 << "銃声";
        QTest::newRow("face in another case")
            << families << "dejavu sans mono"
            << "4" << 1 << "dejavu sans mono" << 3 << 4 << "ドラム";
        QTest::newRow("start of a face") << families << "DejaVu"
                                         << "48" << 2 << "DejaVu" << 2 << 48 << "無し";
        // A number outside the range gives 11, while a missing or unreadable size gives 20, as
        // "size not a number" shows.
        QTest::newRow("missing face, size 3") << families << "Missing Face"
                                              << "3" << 7 << "Comic Sans MS" << 1 << 11 << "銃声";
        // The substitute face is not in the list either, so no row is selected, yet the draft
        // still names it.
        QTest::newRow("missing fallback too, size 49")
            << QStringList{"Alpha"} << "Missing Face"
            << "49" << -1 << "Comic Sans MS" << -1 << 11 << "銃声";
        QTest::newRow("size not a number") << families << "Alpha"
                                           << "big" << 0 << "Alpha" << 0 << 20 << "銃声";
        QTest::newRow("negative size") << families << "Alpha"
                                       << "-20" << 0 << "Alpha" << 0 << 11 << "銃声";
    }
    void storedValuesFallBack() {
        QFETCH(QStringList, families);
        QFETCH(QString, storedFace);
        QFETCH(QString, storedSize);
        QFETCH(int, storedEffect);
        QFETCH(QString, face);
        QFETCH(int, faceRow);
        QFETCH(int, size);
        QFETCH(QString, radio);
        if (!storedFace.isNull()) WriteSetting(Setting::kDictationFont, storedFace);
        // Written as text under its name, so that a value like "big", which is no number, can be
        // stored as well.
        if (!storedSize.isNull())
            WriteSetting(storedSize, SettingKind::Text, QStringLiteral("dectfsize"));
        if (storedEffect >= 0) WriteSetting(Setting::kEffect, storedEffect);

        const SettingsDraft draft = ReadSettingsDraft(families);
        QCOMPARE(draft.fontName, face);
        QCOMPARE(draft.fontSize, size);
        ShownDialog dialog({.draft = draft, .fontFamilies = families});
        QCOMPARE(SelectedRow(ListOf(dialog.dialog.get(), QStringLiteral("fonts"))), faceRow);
        QListWidget* sizes = ListOf(dialog.dialog.get(), QStringLiteral("sizes"));
        // From 4 to 48 there are 45 sizes. Those with one digit have a space in front, which
        // toInt() skips.
        QCOMPARE(sizes->count(), 45);
        QCOMPARE(sizes->item(0)->text(), QStringLiteral(" 4"));
        QCOMPARE(sizes->item(44)->text(), QStringLiteral("48"));
        QCOMPARE(sizes->selectedItems().value(0)->text().toInt(), size);
        QVERIFY(ByText<QRadioButton>(dialog.dialog.get(), radio)->isChecked());
        // The 7 is kept although a radio button is checked for it; only a click replaces it. With
        // nothing stored it is 0.
        QCOMPARE(dialog->Draft().effectSet, storedEffect >= 0 ? storedEffect : 0);

        // The fallbacks are what OK stores.
        StoreSettingsDraft(dialog->Draft());
        QCOMPARE(ReadSetting(Setting::kDictationFont), face);
        QCOMPARE(ReadSetting(Setting::kDictationFontSize), size);
    }

    // The font database names a family once for each foundry that makes it,
    // "C059 [UKWN]" and "C059 [urw]": the list shows each family once, in the
    // database's order, and a face stored with or without its foundry is found.
    void theFontListShowsEachFamilyOnce_data() {
        QTest::addColumn<QString>("storedFace");
        QTest::addColumn<int>("faceRow");
        QTest::newRow("a family") << "C059" << 1;
        // The list has no entry with the foundry, so the stored name is matched without it.
        QTest::newRow("a family with its foundry") << "C059 [urw]" << 1;
        QTest::newRow("the start of a family") << "nimbus" << 2;
        // Only brackets at the very end are taken as a foundry; those within a name belong to it.
        QTest::newRow("brackets inside a name") << "Old [Style] Serif" << 3;
    }
    void theFontListShowsEachFamilyOnce() {
        QFETCH(QString, storedFace);
        QFETCH(int, faceRow);
        // Seven names for four families, with the doubles apart from each other, so comparing
        // neighbours alone would not find them.
        const QStringList names{"Alpha",
                                "C059 [UKWN]",
                                "Nimbus Sans [urw]",
                                "C059 [urw]",
                                "Alpha",
                                "Old [Style] Serif [urw]",
                                "Nimbus Sans [UKWN]"};
        WriteSetting(Setting::kDictationFont, storedFace);
        const SettingsDraft draft = ReadSettingsDraft(names);
        QCOMPARE(draft.fontName, storedFace);
        ShownDialog dialog({.draft = draft, .fontFamilies = names});
        QListWidget* fonts = ListOf(dialog.dialog.get(), QStringLiteral("fonts"));
        // Each family stands where it first appears: C059 comes from the second name and not from
        // the fourth.
        QCOMPARE(RowsOf(fonts), (QStringList{"Alpha", "C059", "Nimbus Sans", "Old [Style] Serif"}));
        QCOMPARE(SelectedRow(fonts), faceRow);
        QCOMPARE(dialog->Draft().fontName, storedFace); // kept until another is chosen
        DoubleClickItem(fonts, 1);
        // A choice from the list stores the name as shown, without a foundry.
        QCOMPARE(dialog->Draft().fontName, QStringLiteral("C059"));
    }

    // Every size offered fits the preview whole: nothing reaches its right or
    // bottom edge, and the large sizes still fill most of its width.
    void thePreviewHoldsTheTextAtEverySize_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("smallest") << kSmallestFontSize;
        QTest::newRow("default") << 20;
        QTest::newRow("largest") << kLargestFontSize;
    }
    void thePreviewHoldsTheTextAtEverySize() {
        QFETCH(int, size);
        if (QFontDatabase::families().isEmpty()) QSKIP("no font installed");
        SettingsDraft draft;
        draft.fontSize = size;
        draft.backColour = kStartBack;
        draft.textColour = kStartText;
        ShownDialog dialog({.draft = draft, .fontFamilies = QFontDatabase::families()});
        const QImage preview = dialog->PreviewPicture();
        // Starts empty and grows by each pixel that is not background, ending as the smallest
        // rectangle around the text.
        QRect ink;
        for (int y = 0; y < preview.height(); ++y) {
            for (int x = 0; x < preview.width(); ++x) {
                if (preview.pixelColor(x, y) != kStartBack) ink |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(!ink.isEmpty());
        // Strictly less: the last column and the last line must stay free. Text touching them
        // might have been cut off there, which the picture alone could not tell.
        QVERIFY2(ink.right() < preview.width() - 1 && ink.bottom() < preview.height() - 1,
                 qPrintable(QStringLiteral("ink up to %1, %2 in %3 x %4")
                                .arg(ink.right())
                                .arg(ink.bottom())
                                .arg(preview.width())
                                .arg(preview.height())));
        // Keeps the fit from being reached by simply drawing everything small.
        if (size == kLargestFontSize) QVERIFY(ink.width() > preview.width() * 3 / 4);
    }

    // A face that is not installed is drawn in IPAGothic when that is
    // installed, otherwise in the general face; the stored name is kept.
    void theDisplayFaceStandsInForAMissingOne_data() {
        QTest::addColumn<QString>("storedFace");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("drawnIn");
        QTest::addColumn<QString>("named");
        // The lists are given here rather than taken from the system, so the result does not
        // depend on the fonts of the machine.
        const QStringList withIpa{"DejaVu Sans", "IPAGothic", "C059 [urw]"};
        const QStringList withoutIpa{"DejaVu Sans", "Z003"};
        QTest::newRow("installed") << "DejaVu Sans" << withIpa << "DejaVu Sans"
                                   << "DejaVu Sans";
        QTest::newRow("installed, another case") << "dejavu sans" << withIpa << "dejavu sans"
                                                 << "dejavu sans";
        // The installed name carries a foundry and the stored one does not; they still count as
        // the same family.
        QTest::newRow("a family that one foundry makes") << "C059" << withIpa << "C059"
                                                         << "C059";
        QTest::newRow("stored with its foundry") << "C059 [urw]" << withIpa << "C059 [urw]"
                                                 << "C059 [urw]";
        QTest::newRow("missing, IPAGothic installed")
            << "Comic Sans MS" << withIpa << "IPAGothic"
            << "Comic Sans MS（未インストール: IPAGothic で表示）";
        QTest::newRow("the editor's missing default")
            << "ＭＳ ゴシック" << withIpa << "IPAGothic"
            << "ＭＳ ゴシック（未インストール: IPAGothic で表示）";
        QTest::newRow("missing, no IPAGothic")
            << "Comic Sans MS" << withoutIpa << "General Sans"
            << "Comic Sans MS（未インストール: General Sans で表示）";
        // Stricter than the list in the dialog: there a beginning is enough to select a row, here
        // the whole family name has to match.
        QTest::newRow("only the start of a family")
            << "DejaVu" << withoutIpa << "General Sans"
            << "DejaVu（未インストール: General Sans で表示）";
        QTest::newRow("nothing installed")
            << "Comic Sans MS" << QStringList() << "General Sans"
            << "Comic Sans MS（未インストール: General Sans で表示）";
    }
    void theDisplayFaceStandsInForAMissingOne() {
        QFETCH(QString, storedFace);
        QFETCH(QStringList, installed);
        QFETCH(QString, drawnIn);
        QFETCH(QString, named);
        const QString face = DisplayFace(storedFace, installed, QStringLiteral("General Sans"));
        QCOMPARE(face, drawnIn);
        // The note is added only when the face drawn differs from the one stored. Otherwise the
        // stored name stands alone.
        QCOMPARE(FaceWithSubstitute(storedFace, face), named);
    }

    // The dialog names the face it shows and, for one not installed, what stands in.
    void theDialogNamesTheFaceThatStandsIn() {
        SettingsDraft draft;
        draft.fontName = QStringLiteral("Comic Sans MS");
        ShownDialog dialog({.draft = draft, .fontFamilies = {"Alpha", "IPAGothic"}});
        auto* name = dialog.dialog->findChild<QLabel*>(QStringLiteral("faceName"));
        // The pointer is tested first, so a missing label fails the check instead of crashing in
        // isVisible().
        QVERIFY(name && name->isVisible());
        QCOMPARE(name->text(), QStringLiteral("Comic Sans MS（未インストール: IPAGothic で表示）"));
        // Row 0 is "Alpha", which is in the list, so the note about a substitute has to go with
        // the old name.
        DoubleClickItem(ListOf(dialog.dialog.get(), QStringLiteral("fonts")), 0);
        QCOMPARE(name->text(), QStringLiteral("Alpha"));
        QCOMPARE(dialog->Draft().fontName, QStringLiteral("Alpha"));
    }

    // Nothing stored: the options the first run has.
    void defaultsOpenTheDialog() {
        // Relies on the new TestWorld: no setting has been written, so each value in the draft is
        // a default.
        const SettingsDraft draft = ReadSettingsDraft({"Comic Sans MS"});
        ShownDialog dialog({.draft = draft, .fontFamilies = {"Comic Sans MS"}});
        const auto checked = [&](const char* text) {
            return ByText<QCheckBox>(dialog.dialog.get(), QString::fromUtf8(text))->isChecked();
        };
        QVERIFY(checked("サブフォルダからも検索"));
        QVERIFY(!checked("速度変更機能有効"));
        QVERIFY(!checked("タイトルバーへファイル名を表示"));
        QVERIFY(checked("模範解答上書き時に確認画面表示"));
        QCOMPARE(draft.textColour, QColor(Qt::black));
        QCOMPARE(draft.backColour, QColor(Qt::white));
        QCOMPARE(draft.effectSet, 0);
    }

    // The preview is the three lines in the face; a face that is not
    // installed ("Comic Sans MS" on most Linux desktops) is drawn in the face
    // that the dictation view puts in its place.
    void previewShowsTheFaceOrItsSubstitute() {
        const QString preview = PreviewText();
        // Counts the two line breaks as well as the characters of the three lines.
        QCOMPARE(preview.size(), 118);
        const QStringList lines = preview.split(u'\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Suzanne would have been paying some of the money."));
        QVERIFY(lines[2].endsWith(QStringLiteral("・・・")));

        const QStringList installed = QFontDatabase::families();
        if (installed.isEmpty()) QSKIP("no font installed");
        SettingsDraft draft;
        draft.backColour = kStartBack;
        QImage picture(200, 100, QImage::Format_RGB32);
        // Gives up at the first pixel of another colour, so a whole scan happens only when nothing
        // was drawn.
        const auto onlyBackground = [&] {
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    if (picture.pixelColor(x, y) != kStartBack) return false;
                }
            }
            return true;
        };
        // One face that is surely there and one that surely is not, so both ways of choosing the
        // face are drawn.
        for (const QString& face : {installed.first(), QStringLiteral("Missing Face")}) {
            draft.fontName = face;
            DrawPreviewPicture(picture, draft);
            // Names the face on failure, because the loop would otherwise not show which of the
            // two left the picture blank.
            QVERIFY2(!onlyBackground(), qPrintable(face));
        }
    }
};

// A program of its own, separate from the other test files, with its own main() and application
// object.
QTEST_MAIN(TestSetDialog)
#include "test_set_dialog.moc"
