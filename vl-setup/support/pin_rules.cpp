/*
 * Judges typed PINs and returns the message of the first broken rule, or nullopt. The change check
 * looks at the current PIN, then hands over to the new-PIN check, which asks is_easy_pin last,
 * once four digits and a matching repeat are certain. No state is kept between calls.
 */
#include "support/pin_rules.h"

#include <algorithm>
#include <array>

namespace vl {

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), is_ascii_digit);
}

PinCheck message(std::string_view text) { return std::string(text); }

// Steps between neighbouring character codes; a run never wraps between 9 and 0.
bool is_run(std::string_view pin, int step) {
    for (std::size_t i = 1; i < pin.size(); ++i) {
        if (pin[i] - pin[i - 1] != step) return false;
    }
    return true;
}

constexpr std::array<std::string_view, 8> listed_easy = {"1212", "1004", "2000", "6969",
                                                         "1122", "1313", "2580", "0852"};

}  // namespace

bool is_easy_pin(std::string_view pin) {
    if (pin.size() != 4) return true;
    if (is_run(pin, 0)) return true;
    // 1234 steps by 1; 6789 is the highest such run, hence the limit of 6.
    if (is_run(pin, 1) && pin[0] >= '0' && pin[0] <= '6') return true;
    // The lowest falling run is 3210, hence the limit of 3.
    if (is_run(pin, -1) && pin[0] >= '3' && pin[0] <= '9') return true;
    if (std::find(listed_easy.begin(), listed_easy.end(), pin) != listed_easy.end()) return true;
    const std::string_view century = pin.substr(0, 2);
    // 1987 is caught here as 19 plus two digits; 2101 is not.
    return (century == "19" || century == "20") && all_digits(pin.substr(2));
}

PinCheck validate_new_pin(std::string_view pin, std::string_view repeat) {
    if (pin.size() != 4 || !all_digits(pin)) return message(pin_message::not_four_digits);
    if (repeat != pin) return message(pin_message::mismatch);
    if (is_easy_pin(pin)) return message(pin_message::easy);
    return std::nullopt;
}

PinCheck validate_pin_change(std::string_view current, std::string_view new_pin,
                             std::string_view repeat) {
    if (current.size() != 4) return message(pin_message::enter_current);
    // Compared before the new PIN's own rules, so retyping an easy current PIN reports
    // same_as_current.
    if (new_pin == current) return message(pin_message::same_as_current);
    return validate_new_pin(new_pin, repeat);
}

PinCheck validate_unlock_pin(std::string_view pin) {
    if (pin.size() != 4) return message(pin_message::enter_pin);
    return std::nullopt;
}

}  // namespace vl
