#pragma once
// Which opening of a medium some state belongs to.
//
// A message box, a dialog or the model answer editor runs an event loop of its
// own while playback goes on: the range can end, list order can open the next
// file and a broken file can be closed before the learner answers. Every holder
// of a medium's state counts its openings and closings; code that asked a
// question takes a stamp first and, once the loop returns, applies the answer
// only while the stamp is still current.

#include <QtGlobal>

class OpeningCount {
  public:
    using Stamp = quint64;

    // At every opening and every closing.
    void Advance() { ++m_count; }
    Stamp Now() const { return m_count; }
    bool IsCurrent(Stamp stamp) const { return stamp == m_count; }

  private:
    Stamp m_count = 0;
};
