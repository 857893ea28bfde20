/*
 * Runs PINs through the easy-PIN test and the three validators for a new, a changed and an
 * unlocking PIN. The validators return an optional message, which outcome flattens to a string so
 * that a table can compare refusals and acceptance alike. Many rows break several rules at once,
 * and the message they expect fixes which check comes first.
 */
#include "support/pin_rules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using vl::is_easy_pin;
using vl::validate_new_pin;
using vl::validate_pin_change;
using vl::validate_unlock_pin;

const std::string four_digits = "PIN tam olarak 4 rakam olmalıdır.";
const std::string mismatch = "PIN'ler eşleşmiyor.";
const std::string easy =
    "Bu PIN kolay tahmin edilir (1111, 1234, yıllar gibi). Başka bir PIN seçin.";
const std::string enter_current = "Mevcut PIN'i girin (4 rakam).";
const std::string same = "Yeni PIN mevcut PIN'le aynı.";
const std::string enter_pin = "PIN'i girin (4 rakam).";
const std::string ok;  // accepted

// Pads with leading zeros, so 7 becomes "0007" and the loop over numbers reaches PINs such as
// "0123". Four digits and the terminator fit in the buffer.
std::string pin_text(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%04d", n);
    return text;
}

std::string outcome(const vl::PinCheck& check) { return check.value_or(""); }

// Tries all 10,000 PINs. The 200 years from 1900 to 2099 are all easy, which leaves 31 easy PINs
// outside that range; a rule that grows or shrinks changes a count.
TEST(PinRules, ExactlyTheDocumentedPinsAreEasy) {
    int easy_count = 0;
    int years = 0;
    for (int n = 0; n <= 9999; ++n) {
        if (!is_easy_pin(pin_text(n))) continue;
        ++easy_count;
        if (n >= 1900 && n <= 2099) ++years;
    }
    EXPECT_EQ(easy_count, 231);
    EXPECT_EQ(years, 200);
}

// Runs count up or down without wrapping: "6789" and "3210" are easy, "7890" and "2109" are not.
// Some patterns count in one direction, as "1212" but not "2121". Any length other than four in
// the table counts as easy.
TEST(PinRules, EasinessEdges) {
    struct Case {
        const char* pin;
        bool easy;
    };
    const Case cases[] = {
        {"0000", true},  {"9999", true},  {"0123", true},  {"6789", true},  {"7890", false},
        {"8901", false}, {"9876", true},  {"3210", true},  {"2109", false}, {"1098", false},
        {"1212", true},  {"2121", false}, {"1004", true},  {"4001", false}, {"2000", true},
        {"6969", true},  {"1122", true},  {"2211", false}, {"1313", true},  {"3131", false},
        {"2580", true},  {"0852", true},  {"1900", true},  {"2099", true},  {"1899", false},
        {"2100", false}, {"1357", false}, {"123", true},   {"12345", true}, {"", true},
    };
    for (const Case& c : cases) EXPECT_EQ(is_easy_pin(c.pin), c.easy) << c.pin;
}

TEST(PinRules, NewPinChecksInOrder) {
    struct Case {
        const char* pin;
        const char* repeat;
        const std::string& expected;
    };
    // The order is form, then repetition, then easiness. "1é7" has the right number of bytes, so
    // the digit check has to refuse it.
    const Case cases[] = {
        {"135", "135", four_digits},
        {"13579", "13579", four_digits},
        {"13a7", "13a7", four_digits},
        {"", "", four_digits},
        {"１２３４", "１２３４", four_digits},  // full-width digits: twelve bytes
        {"٣٤٥٦", "٣٤٥٦", four_digits},          // Arabic-Indic digits
        {"1é7", "1é7", four_digits},            // four bytes, one character outside ASCII
        {"135", "999", four_digits},            // the PIN is judged before the repetition
        {"1357", "", mismatch},
        {"1357", "1358", mismatch},
        {"1357", "13579", mismatch},
        {"1234", "1235", mismatch},  // easy, but typed differently: mismatch first
        {"1234", "1234", easy},
        {"1111", "1111", easy},
        {"1357", "1357", ok},
        {"7890", "7890", ok},  // a run would need to wrap
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(validate_new_pin(c.pin, c.repeat)), c.expected)
            << c.pin << " / " << c.repeat;
    }
}

TEST(PinRules, ChangeChecksInOrder) {
    struct Case {
        const char* current;
        const char* new_pin;
        const char* repeat;
        const std::string& expected;
    };
    // The length of the current PIN comes first, then sameness, then the checks of a new PIN.
    // "abcd" three times gives the sameness message, not the one about digits.
    const Case cases[] = {
        {"482", "1357", "1357", enter_current},
        {"", "", "", enter_current},
        {"48271", "1357", "1357", enter_current},
        {"4827", "4827", "", same},  // the same PIN wins over the empty repetition
        {"4827", "4827", "4827", same},
        {"abcd", "abcd", "abcd", same},  // the current PIN is not tested for digits
        {"abcd", "1357", "1357", ok},
        {"4827", "135", "135", four_digits},
        {"4827", "1357", "1375", mismatch},
        {"4827", "2580", "2580", easy},
        {"4827", "1357", "1357", ok},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(validate_pin_change(c.current, c.new_pin, c.repeat)), c.expected)
            << c.current << " / " << c.new_pin << " / " << c.repeat;
    }
}

// Exactly four bytes pass, whatever they are, so a PIN that would be refused as new can still
// unlock.
TEST(PinRules, UnlockJudgesOnlyTheLength) {
    EXPECT_EQ(outcome(validate_unlock_pin("")), enter_pin);
    EXPECT_EQ(outcome(validate_unlock_pin("482")), enter_pin);
    EXPECT_EQ(outcome(validate_unlock_pin("48271")), enter_pin);
    EXPECT_EQ(outcome(validate_unlock_pin("abcd")), ok);
    EXPECT_EQ(outcome(validate_unlock_pin("1111")), ok);  // an existing PIN is never judged easy
}

}  // namespace
