#pragma once
// The keys of the dictation input as the key table knows them: virtual-key
// codes of the Japanese keyboard layout, with the Shift and Caps Lock states.
//
// A key event is traced back by the character the learner's layout produced
// to the key that produces it on the Japanese layout, at either Shift level.
// On a Japanese keyboard every row of the table then holds as it stands; on
// another layout a character the table cannot type (say "@" or "[") types
// nothing. Letters, digits and the keys without a character go by Qt's key.

#include "answers/dictation_session.h"

#include <QString>

#include <optional>

namespace Vk {
inline constexpr int kBack = 0x08;
inline constexpr int kReturn = 0x0D;
inline constexpr int kSpace = 0x20;
inline constexpr int kPageUp = 0x21;
inline constexpr int kPageDown = 0x22;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kDigit0 = 0x30;
inline constexpr int kLetterA = 0x41;
inline constexpr int kKeypad0 = 0x60;
} // namespace Vk

struct VirtualKey {
    int code = 0; // 0: a key the table does not know
    bool shift = false;
    bool capsLock = false;
    bool operator==(const VirtualKey&) const = default;
};

// `qtKey`, `modifiers` and `text` as a QKeyEvent carries them; `capsLock`
// from the keyboard's lock state.
VirtualKey VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text,
                        bool capsLock);

struct TypedCharacter {
    char16_t code; // a letter always as its capital
    KeyCase keyCase = KeyCase::AsIs;
};

// The character a key types in the dictation input, by the key table.
std::optional<TypedCharacter> CharacterOfKey(const VirtualKey& key);
