#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C in a terminal, a terminal
// closed) reach the event loop as Received(): the handler only writes the
// signal's number into a pipe, the one thing a signal handler may safely do,
// and the loop reads it. One object at a time; the signals' own handling
// comes back when it goes.

#include <QObject>

class QSocketNotifier;

class QuitSignals : public QObject {
    Q_OBJECT
  public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

  signals:
    void Received(int signalNumber);

  private:
    void Read();

    QSocketNotifier* m_notifier = nullptr;
};
