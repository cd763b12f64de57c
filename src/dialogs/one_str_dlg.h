#pragma once
// The text entry dialog: asks for one display name, of a favorite or of a
// play range, and refuses the reserved name "none"; or for a sentence.

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

// The longest display name: the edit box takes no more.
constexpr int kDisplayNameMaxLength = 127;
// The longest sentence: as long as the dictation input.
constexpr int kSentenceMaxLength = 2000;

enum class TextEntryKind {
    DisplayName, // at most 127 characters, not "none"
    Sentence,    // at most 2000 characters, anything
};

// Why a display name cannot be taken, or nothing when it can. "none" is the
// pseudo-range of the range list in any case of A–Z; only those letters are
// folded, so " none", "none1" and an empty name are taken.
std::optional<QString> RefusalOfDisplayName(const QString& name);

class COneStrDlg : public QDialog {
    Q_OBJECT
  public:
    explicit COneStrDlg(QWidget* parent = nullptr, TextEntryKind kind = TextEntryKind::DisplayName);

    // Becomes the window title; the dialog has none of its own.
    void SetCaption(const QString& caption);
    // The text the edit box starts with.
    void SetText(const QString& text);
    // The whole text selected and the edit box focused when the dialog first appears.
    void SetSelectAll(bool selectAll) { m_selectAll = selectAll; }

    // The entered text after OK; the starting text otherwise.
    QString Text() const { return m_text; }

    // OK: refuses a reserved name and stays open, otherwise takes the text.
    void accept() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* m_edit;
    TextEntryKind m_kind;
    QString m_text;
    bool m_selectAll = false;
    bool m_firstShowPending = true;
};

// What the dialog is asked with: the owner window, the title, the starting text.
struct TextEntryRequest {
    QWidget* owner = nullptr;
    QString caption;
    QString text;
    TextEntryKind kind = TextEntryKind::DisplayName;
};

// The entered text after OK (as long as its kind allows, maybe empty), nothing after Cancel.
using TextEntryHandler = std::function<std::optional<QString>(const TextEntryRequest&)>;

// Replaces the dialog (tests) and returns the handler it replaces; an empty
// handler brings the real dialog back.
TextEntryHandler SetTextEntryHandler(TextEntryHandler handler);

// Shows the text entry dialog modally with `caption` as its title and
// `initialText` as its text, all of it selected.
std::optional<QString> AskText(QWidget* owner, const QString& caption, const QString& initialText,
                               TextEntryKind kind = TextEntryKind::DisplayName);
