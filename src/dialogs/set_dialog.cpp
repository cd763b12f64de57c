/*
 * Runs the settings dialog on a draft copy of the settings and stores the draft only after OK.
 * Clicks on effects, fonts, sizes and colours go straight into the draft and redraw the pictures
 * that depend on them, while check boxes and drill settings are collected when the draft is read.
 * The valid extensions take another path: the file list lends its own list by message, and
 * additions and deletions change it at once, outside the draft. The dialog is reached through a
 * replaceable handler.
 */
#include "dialogs/set_dialog.h"

#include "base/messages.h"
#include "dialogs/add_kaku_dlg.h"
#include "dialogs/colour_chooser.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/settings_pictures.h"
#include "drill/drill_settings_box.h"
#include "platform/message_box.h"
#include "widgets/display_face.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// A fixed-size box that shows a picture 2 pixels in from its top-left corner.
// It lets presses through to the dialog.
class SettingsPictureBox : public QWidget {
  public:
    SettingsPictureBox(QSize size, QWidget* parent) : QWidget(parent) {
        setFixedSize(size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void Show(const QImage& picture) {
        // QImage shares its pixels until one side writes, so this copy is cheap, and later drawing
        // into the caller's image does not show here until the next Show().
        m_picture = picture;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(QPoint(2, 2), m_picture); }

  private:
    QImage m_picture;
};

namespace {

// The boxes' sizes in the dialog's units.
constexpr QSize PixelsOf(int unitsX, int unitsY) {
    // For example, 345 x 86 units become (2070 + 2) / 4 = 518 by (1118 + 4) / 8 = 140 pixels.
    return {DialogUnitsToPixelsX(unitsX), DialogUnitsToPixelsY(unitsY)};
}
constexpr QSize kPaletteBox = PixelsOf(116, 17);
constexpr QSize kSampleBox = PixelsOf(18, 17);
constexpr QSize kPreviewBox = PixelsOf(345, 86);

std::optional<SettingsDraft> ShowRealSettingsDialog(const SettingsDialogRequest& request) {
    CSetDialog dialog(request);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Draft();
}

DialogSeam<std::optional<SettingsDraft>(const SettingsDialogRequest&)>& Seam() {
    static DialogSeam<std::optional<SettingsDraft>(const SettingsDialogRequest&)> seam(
        ShowRealSettingsDialog);
    return seam;
}

QListWidget* NewList(const QString& name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    // DeleteExtension() relies on there being at most one selected row.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// The families of the font database, each once, in the order it gives them.
QStringList FamilyNames(const QStringList& fontNames) {
    QStringList families;
    QSet<QString> listed;
    for (const QString& name : fontNames) {
        const QString family = FamilyName(name);
        // Several font names can share one family; the first one fixes its place in the list.
        if (listed.contains(family)) continue;
        listed.insert(family);
        families.append(family);
    }
    return families;
}

void SelectRow(QListWidget* list, int row) {
    // A negative row means the stored value is not in the list; nothing is selected then.
    if (row < 0) return;
    list->setCurrentRow(row);
    list->scrollToItem(list->item(row), QAbstractItemView::PositionAtTop);
}

} // namespace

CSetDialog::CSetDialog(const SettingsDialogRequest& request)
    : QDialog(request.owner), m_draft(request.draft),
      m_fontFamilies(FamilyNames(request.fontFamilies)), m_palette(DefaultPalette()),
      m_fileList(request.fileList), m_effects(new QButtonGroup(this)),
      m_extensions(NewList(QStringLiteral("extensions"), this)),
      m_fontList(NewList(QStringLiteral("fonts"), this)), m_faceName(new QLabel(this)),
      m_sizeList(NewList(QStringLiteral("sizes"), this)),
      m_paletteBox(new SettingsPictureBox(kPaletteBox, this)),
      m_sampleBox(new SettingsPictureBox(kSampleBox, this)),
      m_previewBox(new SettingsPictureBox(kPreviewBox, this)) {
    setWindowTitle(QStringLiteral("設定"));
    m_paletteBox->setObjectName(QStringLiteral("palette"));

    // The options and the effect set.
    const std::array<std::pair<QString, bool>, 6> options{{
        {QStringLiteral("サブフォルダからも検索"), m_draft.subSeek},
        {QStringLiteral("速度変更機能有効"), m_draft.speedChange},
        {QStringLiteral("タイトルバーへファイル名を表示"), m_draft.titleCaption},
        {QStringLiteral("模範解答上書き時に確認画面表示"), m_draft.modelOverwrite},
        {QStringLiteral("文を打ち終えたら次の範囲へ進む"), m_draft.sentenceNext},
        {QStringLiteral("句読点・数字の入力をミスにしない"), m_draft.nonLetterNoMiss},
    }};
    auto* optionColumn = new QVBoxLayout;
    for (std::size_t index = 0; index < options.size(); ++index) {
        // The index ties each box to its setting: Draft() reads the boxes back by the same
        // positions, so a change to the order here must be made there too.
        m_options[index] = new QCheckBox(options[index].first, this);
        m_options[index]->setChecked(options[index].second);
        optionColumn->addWidget(m_options[index]);
    }
    auto* effectGroup = new QGroupBox(QStringLiteral("効果音"), this);
    auto* effectRow = new QHBoxLayout(effectGroup);
    const QStringList effectNames{QStringLiteral("銃声"), QStringLiteral("ドラム"),
                                  QStringLiteral("無し")};
    for (int set = 0; set < effectNames.size(); ++set) {
        auto* radio = new QRadioButton(effectNames[set], effectGroup);
        // The button's id is the effect set number, which idClicked hands back below.
        m_effects->addButton(radio, set);
        effectRow->addWidget(radio);
    }
    // A stored set other than 0..2 shows as gunshot but stays until a button is clicked.
    m_effects->button(EffectRadioIndex(m_draft.effectSet))->setChecked(true);
    // idClicked follows clicks, not setChecked(), so checking the initial button leaves the stored
    // number alone.
    connect(m_effects, &QButtonGroup::idClicked, this,
            [this](int set) { m_draft.effectSet = set; });
    optionColumn->addWidget(effectGroup);
    optionColumn->addStretch();

    // The valid extension list.
    auto* extensionGroup = new QGroupBox(QStringLiteral("有効拡張子"), this);
    auto* extensionLayout = new QGridLayout(extensionGroup);
    auto* add = new QPushButton(QStringLiteral("追加"), extensionGroup);
    auto* remove = new QPushButton(QStringLiteral("削除"), extensionGroup);
    // Otherwise Enter could press one of these buttons instead of OK when it has the focus.
    for (QPushButton* button : {add, remove})
        button->setAutoDefault(false);
    extensionLayout->addWidget(m_extensions, 0, 0, 3, 1);
    extensionLayout->addWidget(add, 0, 1);
    extensionLayout->addWidget(remove, 1, 1);
    connect(add, &QPushButton::clicked, this, &CSetDialog::AddExtension);
    connect(remove, &QPushButton::clicked, this, &CSetDialog::DeleteExtension);

    m_drill = new DrillSettingsBox(m_draft.drill, this);

    auto* top = new QHBoxLayout;
    top->addLayout(optionColumn);
    top->addWidget(extensionGroup);
    top->addWidget(m_drill);

    // Face, size and colours. Only a double-click takes an entry.
    m_fontList->addItems(m_fontFamilies);
    // A face stored with its foundry, as the list once showed it, is its family.
    SelectRow(m_fontList, FirstRowStartingWith(m_fontFamilies, FamilyName(m_draft.fontName)));
    const QStringList sizes = FontSizeEntries();
    m_sizeList->addItems(sizes);
    // The match is on the whole entry; a size that is not offered gives -1 and leaves the list
    // unselected, while the draft keeps the stored size.
    SelectRow(m_sizeList, static_cast<int>(sizes.indexOf(FontSizeEntry(m_draft.fontSize))));
    connect(m_fontList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_draft.fontName = item->text();
        RedrawPreview();
    });
    connect(m_sizeList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The entry is display text, so any padding around the digits is removed before it is read
        // as a number.
        m_draft.fontSize = item->text().trimmed().toInt();
        RedrawPreview();
    });
    m_sizeList->setFixedWidth(DialogUnitsToPixelsX(36));

    auto* colourColumn = new QVBoxLayout;
    colourColumn->addWidget(m_paletteBox);
    for (const QString& help :
         {QStringLiteral("クリック ： 文字色変更"), QStringLiteral("右クリック ： 背景色変更"),
          QStringLiteral("ダブルクリック ： 色作成")})
        colourColumn->addWidget(new QLabel(help, this));
    colourColumn->addWidget(m_sampleBox);
    colourColumn->addStretch();

    m_faceName->setObjectName(QStringLiteral("faceName"));
    auto* faceColumn = new QVBoxLayout;
    faceColumn->addWidget(m_fontList, 1);
    faceColumn->addWidget(m_faceName);

    auto* look = new QHBoxLayout;
    look->addLayout(faceColumn, 1);
    look->addWidget(m_sizeList);
    look->addLayout(colourColumn);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSetDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(look);
    layout->addWidget(new QLabel(QStringLiteral("プレビュー"), this));
    layout->addWidget(m_previewBox);
    layout->addWidget(buttons);
    // The window follows its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The box draws its picture 2 pixels in, so taking 4 off each dimension leaves an equal margin
    // on all sides: 514 x 136 inside 518 x 140. The image must exist before RedrawPreview() draws
    // into it.
    m_previewPicture = QImage(kPreviewBox - QSize(4, 4), QImage::Format_RGB32);
    RedrawPreview();
    RedrawPalette();
    RedrawColourSample();
    FillExtensions();
}

// Starts from the values that clicks have already changed and overlays the controls that are read
// on demand. Until this call the option and drill fields of m_draft still hold what the dialog
// opened with, so callers need this method rather than the member.
SettingsDraft CSetDialog::Draft() const {
    SettingsDraft draft = m_draft;
    draft.subSeek = m_options[0]->isChecked();
    draft.speedChange = m_options[1]->isChecked();
    draft.titleCaption = m_options[2]->isChecked();
    draft.modelOverwrite = m_options[3]->isChecked();
    draft.sentenceNext = m_options[4]->isChecked();
    draft.nonLetterNoMiss = m_options[5]->isChecked();
    draft.drill = m_drill->Settings();
    return draft;
}

// The list box sorts what the dialog opens with; what is added later goes at the end.
void CSetDialog::FillExtensions() {
    // Without a file list, or when it lends nothing, the box stays empty.
    QStringList* lent = m_fileList ? SendLendExtensionList(m_fileList) : nullptr;
    if (!lent) return;
    // Sorting a copy leaves the file list's own order untouched.
    QStringList shown = *lent;
    // The sort ignores case, and being stable it keeps entries that differ just in case in their
    // owner's order: "MP3", "avi", "mp3" shows as "avi", "MP3", "mp3".
    std::stable_sort(shown.begin(), shown.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    m_extensions->addItems(shown);
}

// The list is asked for again at every change rather than kept: the file list
// owns it, and a modal dialog in between may run anything.
void CSetDialog::AddExtension() {
    const std::optional<QString> extension = AskNewExtension(this);
    if (!extension) return;
    // The owner's list changes immediately, so cancelling the settings dialog does not take the
    // entry back. Duplicates are not filtered: adding the same extension twice gives two rows and
    // two list entries.
    if (QStringList* lent = m_fileList ? SendLendExtensionList(m_fileList) : nullptr)
        lent->append(*extension);
    m_extensions->addItem(*extension);
}

void CSetDialog::DeleteExtension() {
    const QList<QListWidgetItem*> selected = m_extensions->selectedItems();
    if (selected.isEmpty()) {
        ShowAppMessage(QStringLiteral("削除したい項目を選択してください"), this);
        return;
    }
    // The text is copied first, because deleting the item also takes it out of the list box and
    // destroys its text.
    const QString extension = selected.first()->text();
    delete selected.first();
    // The view may move its selection to a neighbour of the deleted row. Clearing it means another
    // press of the delete button asks for a choice instead of removing that neighbour.
    m_extensions->clearSelection();
    // Removes one exact, case-sensitive match, in step with the single row deleted above. The
    // row's number would not do, since the box is sorted and the owner's list is not.
    if (QStringList* lent = m_fileList ? SendLendExtensionList(m_fileList) : nullptr)
        lent->removeOne(extension);
}

std::optional<PaletteCell> CSetDialog::CellUnder(const QMouseEvent* event) const {
    // The picture box ignores the mouse, so the event arrives in the dialog's coordinates and has
    // to be mapped into the box's before the hit test.
    return PaletteHitTest(m_paletteBox->mapFromGlobal(event->globalPosition()).toPoint());
}

void CSetDialog::mousePressEvent(QMouseEvent* event) {
    const bool left = event->button() == Qt::LeftButton;
    // Left sets the text colour and right the background; any other button, or a press outside the
    // cells, changes no colour.
    if (const std::optional<PaletteCell> cell = CellUnder(event);
        cell && (left || event->button() == Qt::RightButton)) {
        const QColor colour = m_palette[cell->row][cell->column];
        (left ? m_draft.textColour : m_draft.backColour) = colour;
        RedrawColourSample();
        RedrawPreview();
    }
    QDialog::mousePressEvent(event);
}

// The first press of the double-click has already taken the cell as the text colour.
void CSetDialog::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (const std::optional<PaletteCell> cell = CellUnder(event)) MakeColour(*cell);
    }
    event->accept();
}

// Replaces the text colour and the double-clicked cell with a colour made in the chooser, which
// opens on the current text colour. On Cancel the cell keeps its colour, and the text colour stays
// as the first press set it. The palette belongs to this dialog and is not in the draft, so a made
// cell is gone when the dialog is opened again, though the text colour is kept after OK.
void CSetDialog::MakeColour(PaletteCell cell) {
    if (const std::optional<QColor> made = AskColour(this, m_draft.textColour)) {
        m_draft.textColour = *made;
        m_palette[cell.row][cell.column] = *made;
        RedrawColourSample();
        RedrawPalette();
    }
    RedrawPreview();
}

void CSetDialog::RedrawPalette() {
    // The window colour is passed along so that the picture can blend with the dialog around it.
    m_paletteBox->Show(DrawPalettePicture(m_palette, palette().color(QPalette::Window)));
}

void CSetDialog::RedrawColourSample() {
    m_samplePicture = DrawColourSamplePicture(m_draft.textColour, m_draft.backColour,
                                              palette().color(QPalette::Window));
    m_sampleBox->Show(m_samplePicture);
}

void CSetDialog::RedrawPreview() {
    // The label is refreshed together with the picture, so it follows each newly chosen face. The
    // general system font is handed to DisplayFace() along with the installed families for
    // settling which face is shown.
    m_faceName->setText(FaceWithSubstitute(
        m_draft.fontName,
        DisplayFace(m_draft.fontName, m_fontFamilies,
                    QFontDatabase::systemFont(QFontDatabase::GeneralFont).family())));
    // Draws into the same image each time; its size was fixed in the constructor.
    DrawPreviewPicture(m_previewPicture, m_draft);
    m_previewBox->Show(m_previewPicture);
}

SettingsDialogHandler SetSettingsDialogHandler(SettingsDialogHandler handler) {
    return Seam().Set(std::move(handler));
}

std::optional<SettingsDraft> AskSettings(const SettingsDialogRequest& request) {
    return Seam().Ask(request);
}

std::optional<SettingsDraft> RunSettingsCommand(QWidget* frame, QObject* fileList) {
    // One snapshot of the families serves both the reading of the stored settings and the font
    // list, so the two agree.
    const QStringList families = QFontDatabase::families();
    const std::optional<SettingsDraft> draft = AskSettings({.owner = frame,
                                                            .fileList = fileList,
                                                            .draft = ReadSettingsDraft(families),
                                                            .fontFamilies = families});
    // Stored before returning, so a caller that receives a draft can rely on the store having been
    // written. After Cancel nothing is written and the caller gets nothing.
    if (draft) StoreSettingsDraft(*draft);
    return draft;
}
