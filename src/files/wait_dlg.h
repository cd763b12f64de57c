#pragma once

#include <QDialog>

#include <atomic>

class QLabel;

// The modal wait dialog shown while a folder is walked. The learner cannot
// close it; it ends when the walk posts that it has finished, and meanwhile
// shows how many files were found.
class CWaitDlg : public QDialog {
    Q_OBJECT
public:
    CWaitDlg(const std::atomic<int>& foundCount, QWidget* parent);

    void reject() override {}

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    const std::atomic<int>& m_foundCount;
    QLabel* m_countLabel;
};
