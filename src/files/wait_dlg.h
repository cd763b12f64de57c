#pragma once

#include <QDialog>

#include <atomic>

class QLabel;

// The modal wait dialog shown while a folder is walked. The learner cannot
// close it; it ends (accepted) when the walk posts that it has finished, and
// meanwhile shows how many files were found. When the application is asked
// to quit it ends rejected instead, so that it does not hold the quit up.
class CWaitDlg : public QDialog {
    Q_OBJECT
  public:
    CWaitDlg(const std::atomic<int>& foundCount, QWidget* parent);

    void reject() override {}

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    const std::atomic<int>& m_foundCount;
    QLabel* m_countLabel;
};
