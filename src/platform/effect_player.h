#pragma once
// A short WAVE sound that must be heard the moment it is asked for: a typing
// effect. Lighter than MediaGraph (no decoder search, no tempo filter, no
// picture, no event queue) and kept ready: once started the chain runs, with
// nothing to play, and every restart is one flushing seek to the start.
// Until its first sound, and again when told, it rests, holding nothing open
// at the sound server.

#include "platform/media_graph.h"

#include <QString>

#include <memory>

class EffectPlayer {
  public:
    explicit EffectPlayer(AudioOutput output = DefaultAudioOutput());
    ~EffectPlayer();
    EffectPlayer(const EffectPlayer&) = delete;
    EffectPlayer& operator=(const EffectPlayer&) = delete;

    // Builds the chain for a WAVE file (the name needs no extension), waits,
    // within a bound, until it has prerolled, and leaves it resting. False,
    // with nothing left open, when the file cannot be played.
    bool RenderFile(const QString& path);
    bool IsRendered() const;

    // Plays from the first sample at once, also while the sound still plays or
    // after it has ended, and after a rest. False when nothing is rendered.
    bool Restart();

    // Lets go of the sound server while no sound is wanted; cuts off a sound
    // that still plays. The next Restart takes it up again.
    void Rest();
    bool IsResting() const;

    // 0 full volume, -5000 = -50 dB, -10000 and below silent. Kept for a
    // later RenderFile.
    void SetVolume(long hundredthsOfDecibel);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
