/*
 * Checks the text and the enabled state of the update button for each listed phase, one table row
 * per state, with exact captions.
 */
#include "flow/update_state.h"

#include <gtest/gtest.h>

TEST(UpdateState, CaptionAndEnabledPerState) {
    using vl::UpdatePhase;
    struct Case {
        vl::UpdateState state;
        const char* caption;
        bool enabled;
    };
    // The button is disabled only while checking or downloading. In the row with control
    // characters, the two newlines and the direction override each become one U+FFFD. That literal
    // is split before "evil" because a hex escape would otherwise take in the letter e as another
    // digit.
    const Case cases[] = {
        {{UpdatePhase::Checking, {}}, "Denetleniyor…", false},
        {{UpdatePhase::UpToDate, {}}, "Güncel ✓ (sürüm 0.9.8)", true},
        {{UpdatePhase::Available, {"0.9.7", std::string(64, 'a'), "x.exe"}},
         "Güncelle → sürüm 0.9.7",
         true},
        {{UpdatePhase::Available, {"", std::string(64, 'a'), "x.exe"}}, "Güncelle → sürüm ", true},
        // The label is the web origin's text: it cannot break the caption or reorder it, and
        // only its first characters are shown.
        {{UpdatePhase::Available,
          {"1.0\n\n\xE2\x80\xAE"
           "evil",
           std::string(64, 'a'), "x.exe"}},
         "Güncelle → sürüm 1.0\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
         "evil",
         true},
        {{UpdatePhase::Available, {std::string(100, '9'), std::string(64, 'a'), "x.exe"}},
         "Güncelle → sürüm 99999999999999999999999…",
         true},
        {{UpdatePhase::Downloading, {}}, "İndiriliyor…", false},
        {{UpdatePhase::Idle, {}}, "Güncellemeleri denetle", true},
    };
    for (const Case& c : cases) {
        // Compares the whole caption, so the ellipsis and the replacement characters count too.
        EXPECT_EQ(vl::update_button_caption(c.state), c.caption);
        EXPECT_EQ(vl::update_button_enabled(c.state), c.enabled) << c.caption;
    }
}
