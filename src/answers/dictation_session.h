#pragma once
// What the dictation holds beside the typed text: the model answer of the
// open medium, test mode, and whether the model answer editor is open. Test
// mode needs a model answer, so it ends with a medium that has none.

#include <QString>

#include <optional>

class DictationSession {
  public:
    // Reads the model answer beside a newly opened medium.
    void OnMediaOpened(const QString& modelAnswerPath);
    // The medium was closed: its model answer no longer exists.
    void OnMediaClosed() { m_modelAnswer.reset(); }
    // A medium could not be played.
    void OnMediaFailed() { m_testMode = false; }

    const std::optional<QString>& ModelAnswer() const { return m_modelAnswer; }
    bool HasModelAnswer() const { return m_modelAnswer.has_value(); }

    bool IsTestMode() const { return m_testMode; }
    void ToggleTestMode() { m_testMode = !m_testMode; }

    bool IsEditorOpen() const { return m_editorOpen; }

  private:
    std::optional<QString> m_modelAnswer;
    bool m_testMode = false;
    bool m_editorOpen = false;
};
