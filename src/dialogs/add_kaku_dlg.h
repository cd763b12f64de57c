#pragma once
// Asks for one new file extension for the valid extension list. The text is
// taken exactly as typed: no dot is added or removed, no case is changed.

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

// The longest extension the edit box takes.
constexpr int kExtensionMaxLength = 16;

// Why an extension cannot be taken, or nothing when it can: only an empty one is refused.
std::optional<QString> RefusalOfExtension(const QString& extension);

class CAddKakuDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAddKakuDlg(QWidget* parent = nullptr);

    // The entered extension after OK; empty otherwise.
    QString Text() const { return m_text; }

    // OK: refuses an empty text and stays open, otherwise takes the text.
    void accept() override;

  private:
    QLineEdit* m_edit;
    QString m_text;
};

using ExtensionEntryHandler = std::function<std::optional<QString>(QWidget* owner)>;

// Replaces the dialog (tests) and returns the handler it replaces; an empty
// handler brings the real dialog back.
ExtensionEntryHandler SetExtensionEntryHandler(ExtensionEntryHandler handler);

// Shows the dialog modally: the entered extension (not empty, at most 16
// characters) after OK, nothing after Cancel.
std::optional<QString> AskNewExtension(QWidget* owner);
