#pragma once
// A pronunciation written in the IPA, as `espeak-ng --ipa` writes it for US
// English, turned into the phones of the CMU dictionary (ARPAbet, without
// stress): "kɛstˈoʊvə" → "K EH S T OW V AH". Stress, length and syllable marks
// are dropped. Nothing when a symbol has no phone.

#include <QString>

#include <optional>

std::optional<QString> IpaToPhones(const QString& ipa);
