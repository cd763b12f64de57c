/*
 * Turns a key event into a virtual-key code with Shift and Caps Lock states, and such a key into
 * the character it types. VirtualKeyOf tries Qt's key first, for control keys and letters, and
 * falls back on the produced text for digits and punctuation, replacing the real Shift state by
 * the one the Japanese layout needs. CharacterOfKey takes that result and uses its own, smaller
 * set of characters, so a key can have a code and still type nothing.
 */
#include "view/virtual_key.h"

namespace {

struct JapaneseKey {
    char16_t character;
    int code;
    // Replaces the Shift state of the event, which belongs to the learner's own layout.
    bool shifted;
};

// Every printable character of the Japanese layout's punctuation keys and
// shifted digits, with the key and Shift level that produce it.
constexpr JapaneseKey kJapaneseLayout[] = {
    {u'!', 0x31, true}, {u'"', 0x32, true},   {u'#', 0x33, true},  {u'$', 0x34, true},
    {u'%', 0x35, true}, {u'&', 0x36, true},   {u'\'', 0x37, true}, {u'(', 0x38, true},
    {u')', 0x39, true}, {u'-', 0xBD, false},  {u'=', 0xBD, true},  {u'^', 0xDE, false},
    {u'~', 0xDE, true}, {u'\\', 0xDC, false}, {u'|', 0xDC, true},  {u'@', 0xC0, false},
    {u'`', 0xC0, true}, {u'[', 0xDB, false},  {u'{', 0xDB, true},  {u';', 0xBB, false},
    {u'+', 0xBB, true}, {u':', 0xBA, false},  {u'*', 0xBA, true},  {u']', 0xDD, false},
    {u'}', 0xDD, true}, {u',', 0xBC, false},  {u'<', 0xBC, true},  {u'.', 0xBE, false},
    {u'>', 0xBE, true}, {u'/', 0xBF, false},  {u'?', 0xBF, true},  {u'_', 0xE2, true},
};

// What the punctuation keys type, whatever the Shift state.
constexpr struct {
    int code;
    char16_t character;
} kPunctuation[] = {
    {0xBA, u':'}, {0xBB, u';'}, {0xBC, u','}, {0xBD, u'-'}, {0xBE, u'.'}, {0xBF, u'?'},
};

constexpr char16_t kShiftedDigits[] = u"!\"#$%&'()"; // for 1 to 9

// An empty result is not a failure: it sends VirtualKeyOf on to letters and then to the produced
// text.
std::optional<int> CodeOfQtKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Backspace:
        return Vk::kBack;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Vk::kReturn;
    case Qt::Key_Space:
        return Vk::kSpace;
    case Qt::Key_PageUp:
        return Vk::kPageUp;
    case Qt::Key_PageDown:
        return Vk::kPageDown;
    case Qt::Key_Left:
        return Vk::kLeft;
    case Qt::Key_Up:
        return Vk::kUp;
    case Qt::Key_Right:
        return Vk::kRight;
    case Qt::Key_Down:
        return Vk::kDown;
    default:
        return std::nullopt;
    }
}

} // namespace

VirtualKey VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text,
                        bool capsLock) {
    VirtualKey key{0, modifiers.testFlag(Qt::ShiftModifier), capsLock};
    if (const auto code = CodeOfQtKey(qtKey)) {
        key.code = *code;
        return key;
    }
    // Letters go by key before the text is looked at, so Ctrl+C, whose text is a control
    // character, still gets 0x41 + 2 = 0x43.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        key.code = Vk::kLetterA + (qtKey - Qt::Key_A);
        return key;
    }
    // A control character (Ctrl held) or no text at all: the key itself.
    const bool printable = text.size() == 1 && text[0].unicode() >= u' ';
    if (!printable) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) key.code = Vk::kDigit0 + (qtKey - Qt::Key_0);
        return key;
    }
    const char16_t produced = text[0].unicode();
    if (produced >= u'0' && produced <= u'9') {
        const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
        // The text decides the digit, the modifier only the code range: a 5 gives 0x65 from the
        // keypad and 0x35 from elsewhere. Shift is then cleared, since a layout that needs Shift
        // for digits would otherwise type "%" here.
        key.code = (keypad ? Vk::kKeypad0 : Vk::kDigit0) + (produced - u'0');
        key.shift = false;
        return key;
    }
    if ((produced >= u'a' && produced <= u'z') || (produced >= u'A' && produced <= u'Z')) {
        // A letter whose key Qt did not name (another script's layout, say).
        key.code = Vk::kLetterA + (QChar::toUpper(produced) - u'A');
        return key;
    }
    // An apostrophe typed without Shift becomes 0x37 with Shift, which CharacterOfKey turns back
    // into an apostrophe. A character not listed keeps code 0 and the event's own Shift state.
    for (const JapaneseKey& japanese : kJapaneseLayout) {
        if (japanese.character == produced) {
            key.code = japanese.code;
            key.shift = japanese.shifted;
            return key;
        }
    }
    return key;
}

std::optional<TypedCharacter> CharacterOfKey(const VirtualKey& key) {
    const int code = key.code;
    if (code == Vk::kReturn) return TypedCharacter{u'\n'};
    if (code == Vk::kSpace) return TypedCharacter{u' '};
    if (code >= Vk::kLetterA && code < Vk::kLetterA + 26) {
        // Shift and Caps Lock cancel each other out: both on or both off gives a small letter.
        const bool upper = key.capsLock != key.shift;
        return TypedCharacter{static_cast<char16_t>(code), upper ? KeyCase::AsIs : KeyCase::Lower};
    }
    // Zero is taken out first because it has no shifted character; below, digit - 1 must stay
    // within 0 to 8.
    if (code == Vk::kDigit0) return TypedCharacter{u'0'};
    if (code > Vk::kDigit0 && code <= Vk::kDigit0 + 9) {
        const int digit = code - Vk::kDigit0;
        return TypedCharacter{key.shift ? kShiftedDigits[digit - 1]
                                        : static_cast<char16_t>(u'0' + digit)};
    }
    if (code >= Vk::kKeypad0 && code <= Vk::kKeypad0 + 9)
        return TypedCharacter{static_cast<char16_t>(u'0' + (code - Vk::kKeypad0))};
    for (const auto& punctuation : kPunctuation) {
        if (punctuation.code == code) return TypedCharacter{punctuation.character};
    }
    return std::nullopt;
}
