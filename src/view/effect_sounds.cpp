/*
 * Unpacks the effect sounds from the program's resources into temporary files and plays them
 * through one player per sound. The constructor writes the files, SelectEffectSet builds players
 * on them, and the destructor drops the players before removing the files. PlayEffect restarts a
 * player and a shared single-shot timer, whose expiry puts all players to rest.
 */
#include "view/effect_sounds.h"

#include "platform/utf16_text_file.h"

#include <QFile>

#include <algorithm>

// The resources live in a static library; the linker keeps them only when named.
static void InitEffectResources() {
    // Q_INIT_RESOURCE must not be expanded inside a namespace, so this function stands outside the
    // one below.
    Q_INIT_RESOURCE(effects);
}

namespace {

QString ResourcePath(int resource) {
    return QStringLiteral(":/wave/%1.wav").arg(resource);
}

bool CopyResource(int resource, const QString& target) {
    QFile source(ResourcePath(resource));
    if (!source.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = source.readAll();
    // The write's result tests true on failure, hence the negation.
    return !WriteWholeFile(target, bytes);
}

} // namespace

EffectSounds::EffectSounds(QString temporaryFolder, AudioOutput output)
    : m_folder(std::move(temporaryFolder)), m_output(output) {
    InitEffectResources();
    WriteTemporaryFiles();
    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(kRestDelay);
    m_restTimer.callOnTimeout([this] { RestPlayers(); });
}

EffectSounds::~EffectSounds() {
    // The players let go of the files first.
    DropPlayers();
    // Tries all the names, even those never written; removing a missing file merely returns false.
    for (int resource = kFirstResource; resource < kFirstResource + kResourceCount; ++resource)
        QFile::remove(TemporaryFilePath(m_folder, resource));
}

QString EffectSounds::TemporaryFilePath(const QString& folder, int resource) {
    return folder + QStringLiteral("/TalvaneTmp%1").arg(resource);
}

// The later files are not written once one fails: their sounds stay silent.
void EffectSounds::WriteTemporaryFiles() {
    for (int resource = kFirstResource; resource < kFirstResource + kResourceCount; ++resource) {
        if (!CopyResource(resource, TemporaryFilePath(m_folder, resource))) return;
    }
}

void EffectSounds::DropPlayers() {
    for (std::unique_ptr<EffectPlayer>& player : m_players)
        player.reset();
}

void EffectSounds::SelectEffectSet(int set) {
    // Comes before the silent-set return, so that choosing silence also removes the old players.
    DropPlayers();
    m_effectSet = set;
    if (set == kSilentSet) return;
    for (int i = 0; i < kSoundsPerSet; ++i) {
        auto player = std::make_unique<EffectPlayer>(m_output);
        player->SetVolume(-100L * m_attenuation);
        // Set 1, sound 2 plays resource 401 + 3 + 2 = 406.
        player->RenderFile(TemporaryFilePath(m_folder, ResourceNumber(set, i)));
        m_players[i] = std::move(player);
    }
}

void EffectSounds::PlayEffect(int soundIndex) {
    if (m_effectSet == kSilentSet || soundIndex < 0 || soundIndex >= kSoundsPerSet) return;
    if (!m_players[soundIndex]) return;
    m_players[soundIndex]->Restart();
    // Starting a running timer begins its delay anew: with 5000 ms, keys at 0 and 3000 ms bring
    // the rest at 8000 ms.
    m_restTimer.start();
}

bool EffectSounds::CanPlay(int soundIndex) const {
    if (m_effectSet == kSilentSet || soundIndex < 0 || soundIndex >= kSoundsPerSet) return false;
    return m_players[soundIndex] && m_players[soundIndex]->IsRendered();
}

void EffectSounds::RestPlayers() {
    for (const std::unique_ptr<EffectPlayer>& player : m_players) {
        if (player) player->Rest();
    }
}

bool EffectSounds::Resting() const {
    // Empty slots count as resting, so the silent set gives true.
    return std::all_of(
        m_players.begin(), m_players.end(),
        [](const std::unique_ptr<EffectPlayer>& player) { return !player || player->IsResting(); });
}

void EffectSounds::SetAttenuation(int decibels) {
    m_attenuation = decibels;
    for (const std::unique_ptr<EffectPlayer>& player : m_players) {
        if (player) player->SetVolume(-100L * decibels);
    }
}
