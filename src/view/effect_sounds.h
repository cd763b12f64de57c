#pragma once
// The typing effects of the main view: three sounds per effect set (gunshot,
// drum), one player each, restarted at once on every key and free to overlap.
//
// The sounds are the WAVE resources 401-406, written while this object lives
// to "TalvaneTmp401" ... "TalvaneTmp406" in the run's private temporary folder
// and played from there. The resource of set k, sound index i is 401 + 3k + i;
// set 2 is silence and builds no players. No failure is ever reported: a
// sound whose file is missing or cannot be played stays silent.
//
// The players rest, holding nothing open at the sound server, from their
// building to the first key, and again once no sound has been asked for
// during the rest delay, longer than the longest sound. A key takes its
// player up again.

#include "platform/effect_player.h"

#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <memory>

class EffectSounds {
  public:
    static constexpr int kFirstResource = 401;
    static constexpr int kResourceCount = 6;
    static constexpr int kSoundsPerSet = 3;
    static constexpr int kSilentSet = 2;
    static constexpr std::chrono::milliseconds kRestDelay{5000};

    // Sound indexes, as the dictation input uses them.
    static constexpr int kLetterSound = 0; // an accepted letter or space
    static constexpr int kOtherSound = 1;  // any other accepted character, Backspace
    static constexpr int kMissSound = 2;   // a miss in test mode

    // Writes the temporary files into `temporaryFolder`, which must exist. No
    // players yet: the set starts out as kSilentSet until SelectEffectSet.
    explicit EffectSounds(QString temporaryFolder, AudioOutput output = DefaultAudioOutput());
    // Stops the players and removes the temporary files.
    ~EffectSounds();
    EffectSounds(const EffectSounds&) = delete;
    EffectSounds& operator=(const EffectSounds&) = delete;

    static int ResourceNumber(int set, int soundIndex) {
        return kFirstResource + kSoundsPerSet * set + soundIndex;
    }
    // "<folder>/TalvaneTmp<resource>".
    static QString TemporaryFilePath(const QString& folder, int resource);

    // The setting "effect": 0 gunshot, 1 drum, 2 none. The players of the
    // previous set are dropped and those of the new one built at the current
    // attenuation. Another value builds players from files that do not exist.
    void SelectEffectSet(int set);
    int EffectSet() const { return m_effectSet; }

    // Plays sound 0, 1 or 2 of the set from its beginning, cutting off the
    // same sound if it still plays.
    void PlayEffect(int soundIndex);
    // Whether PlayEffect(soundIndex) makes a sound (at the current volume).
    bool CanPlay(int soundIndex) const;

    // Decibels below full volume (50 - the setting "e-vol"), kept while the
    // set is 2 and applied to the players built later.
    void SetAttenuation(int decibels);
    int Attenuation() const { return m_attenuation; }

    void SetRestDelay(std::chrono::milliseconds delay) { m_restTimer.setInterval(delay); }
    // Whether every player there is rests.
    bool Resting() const;

  private:
    void WriteTemporaryFiles();
    void DropPlayers();
    void RestPlayers();

    QString m_folder;
    AudioOutput m_output;
    int m_effectSet = kSilentSet;
    int m_attenuation = 0;
    std::array<std::unique_ptr<EffectPlayer>, kSoundsPerSet> m_players;
    QTimer m_restTimer;
};
