/*
 * Shows a running count while work goes on elsewhere, and ends in one of two ways. A timer polls
 * the shared counter, a posted event accepts the dialog, and a filter on the application object
 * rejects it when a quit comes by.
 */
#include "files/wait_dlg.h"

#include "base/messages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kCountRefreshMs = 100;
}

// The counter is held by reference, so it must outlive the dialog.
CWaitDlg::CWaitDlg(const std::atomic<int>& foundCount, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_foundCount(foundCount), m_countLabel(new QLabel(this)) {
    setWindowTitle(QStringLiteral("ファイルカウント中"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("お待ちください"), this), 0, Qt::AlignCenter);
    layout->addWidget(m_countLabel, 0, Qt::AlignCenter);
    setFixedSize(336, 127);
    startTimer(kCountRefreshMs);
    QCoreApplication::instance()->installEventFilter(this);
}

bool CWaitDlg::event(QEvent* event) {
    if (event->type() == static_cast<QEvent::Type>(WM_APP_SCAN_DONE)) {
        accept();
        return true;
    }
    return QDialog::event(event);
}

bool CWaitDlg::eventFilter(QObject* watched, QEvent* event) {
    // done() is called directly because reject() is overridden to do nothing.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
        done(QDialog::Rejected);
    return QDialog::eventFilter(watched, event);
}

void CWaitDlg::timerEvent(QTimerEvent*) {
    // Relaxed order is enough: the number is only shown, and no other data is read on the strength
    // of it.
    m_countLabel->setText(QString::number(m_foundCount.load(std::memory_order_relaxed)));
}

void CWaitDlg::closeEvent(QCloseEvent* event) {
    if (result() != QDialog::Accepted) event->ignore();
}
