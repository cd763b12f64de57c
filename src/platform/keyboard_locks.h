#pragma once
// The state of the keyboard's lock keys as the X server has it now, so the
// status bar can show Caps Lock and Num Lock before the first key press.

#include <QtGlobal>

#include <optional>

// X modifier bits: Caps Lock is Lock, Num Lock is Mod2 on every common keymap.
inline constexpr quint32 kCapsLockBit = 0x02;
inline constexpr quint32 kNumLockBit = 0x10;

// The X modifier mask of the pointer's query; nothing without an X server
// (the offscreen platform, Wayland).
std::optional<quint32> QueryLockModifiers();
