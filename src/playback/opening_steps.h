#pragma once
// What follows the opening of a medium, in order: each part takes up the new
// medium in its turn (its model answer, its ranges, its record, where the
// learner left it …). A part may show a box, and playback goes on meanwhile:
// when the medium closed or another opened during a step, the later steps
// are not run for it.

#include <QList>

#include <functional>

class MediaPlayer;

class OpeningSteps {
  public:
    explicit OpeningSteps(const MediaPlayer& player) : m_player(player) {}

    void Add(std::function<void()> step) { m_steps.append(std::move(step)); }
    // Runs the steps for the medium open now; false when it did not stay open.
    bool Run() const;

  private:
    const MediaPlayer& m_player;
    QList<std::function<void()>> m_steps;
};
