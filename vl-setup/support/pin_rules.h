#pragma once
// Local checks of typed PINs, before any job starts. Texts are UTF-8, taken as typed; lengths
// are bytes and comparisons byte for byte. A result is nullopt (accepted) or a fixed message.
#include <optional>
#include <string>
#include <string_view>

namespace vl {

namespace pin_message {
inline constexpr std::string_view not_four_digits = "PIN tam olarak 4 rakam olmalıdır.";
inline constexpr std::string_view mismatch = "PIN'ler eşleşmiyor.";
inline constexpr std::string_view easy =
    "Bu PIN kolay tahmin edilir (1111, 1234, yıllar gibi). Başka bir PIN seçin.";
inline constexpr std::string_view enter_current = "Mevcut PIN'i girin (4 rakam).";
inline constexpr std::string_view same_as_current = "Yeni PIN mevcut PIN'le aynı.";
inline constexpr std::string_view enter_pin = "PIN'i girin (4 rakam).";
}  // namespace pin_message

using PinCheck = std::optional<std::string>;

// A new PIN and its repetition (first installation, and the new PIN on the change page).
PinCheck validate_new_pin(std::string_view pin, std::string_view repeat);
// Easy to guess: repeated digit, a run up or down, a listed value, a year 1900-2099.
// Any text that is not four bytes counts as easy.
bool is_easy_pin(std::string_view pin);
// The change page: current, new and repeated new PIN.
PinCheck validate_pin_change(std::string_view current, std::string_view new_pin,
                             std::string_view repeat);
// The unlock page: only the length is judged here; the host service decides the rest.
PinCheck validate_unlock_pin(std::string_view pin);

}  // namespace vl
