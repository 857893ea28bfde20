// The cut limit of every field that shows another party's text, at the limit and one past it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "flow/page_table.h"
#include "flow/update_state.h"
#include "host_link/service_reply.h"
#include "host_link/status_text.h"
#include "logic/flow_fake.h"

namespace {

vl::LocalClock utc_clock(std::int64_t) { return {12, 0}; }

// The sessions text with one session whose other fields are short and plain.
std::string sessions_text(vl::ActiveSessionInfo session) {
    return vl::session_status_text(vl::TrayStatus{{std::move(session)}, true}, utc_clock);
}

vl::ActiveSessionInfo plain_session() {
    vl::ActiveSessionInfo session;
    session.controller_label = "Telefon";
    session.client_ip = "10.0.0.2";
    session.sas = "ABCDEF";
    return session;
}

// The text between `before` and `after` in `text` (after empty: to the end).
std::string between(const std::string& text, const std::string& before, const std::string& after) {
    const auto start = text.find(before);
    if (start == std::string::npos) return "<" + before + " not found>";
    const auto from = start + before.size();
    const auto end = after.empty() ? std::string::npos : text.find(after, from);
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::string shown_label(const std::string& label) {
    vl::ActiveSessionInfo session = plain_session();
    session.controller_label = label;
    return between(sessions_text(session), "● Bağlı: ", "\n");
}

std::string shown_email(const std::string& email) {
    vl::ActiveSessionInfo session = plain_session();
    session.user_email = email;
    return between(sessions_text(session), "● Bağlı: ", " — Telefon");
}

std::string shown_ip(const std::string& ip) {
    vl::ActiveSessionInfo session = plain_session();
    session.client_ip = ip;
    return between(sessions_text(session), "\nIP ", " · ");
}

std::string shown_security_code(const std::string& sas) {
    vl::ActiveSessionInfo session = plain_session();
    session.sas = sas;
    std::string code = between(sessions_text(session), "güvenlik\u00A0kodu\u00A0", "");
    // The code is shown in two parts, a non-breaking space after its third character.
    const std::string join = "\u00A0";
    if (code.size() > 3 && code.compare(3, join.size(), join) == 0) code.erase(3, join.size());
    return code;
}

std::string shown_version(const std::string& version) {
    vl::UpdateState state{vl::UpdatePhase::Available, {version, std::string(64, 'a'), "x.exe"}};
    return between(vl::update_button_caption(state), "Güncelle → sürüm ", "");
}

std::string shown_pairing_code(const std::string& code) {
    vl::UiState ui = vltest::manager();
    vl::JobResult result = vl::blank_job_result();
    result.kept_setup = true;
    result.pairing_code = code;
    ui.last_result = result;
    for (const vl::ControlText& text : vl::page_view(ui, vl::Page::ResultPage).texts) {
        if (text.control == vl::Control::code_text) return text.text;
    }
    return "<no code text>";
}

std::string shown_service_error(const std::string& message) {
    return vl::service_failure_message("Error: " + message + "\n");
}

struct Field {
    const char* name;
    std::function<std::string(const std::string&)> shown;
    std::size_t limit;
};

// "abc…" repeated up to the given number of characters, so that a cut shows where it fell.
std::string letters(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('a' + i % 26);
    return text;
}

TEST(ShownLimits, EveryFieldIsWholeAtItsLimitAndCutOnePast) {
    const Field fields[] = {
        {"controller label", shown_label, 32},
        {"e-mail", shown_email, 40},
        {"IP address", shown_ip, 45},
        {"security code", shown_security_code, 12},
        {"manifest version label", shown_version, 24},
        {"pairing code on the result page", shown_pairing_code, 24},
        {"service error text", shown_service_error, 300},
    };
    for (const Field& field : fields) {
        EXPECT_EQ(field.shown(letters(field.limit)), letters(field.limit)) << field.name;
        EXPECT_EQ(field.shown(letters(field.limit + 1)), letters(field.limit - 1) + "…")
            << field.name;
    }
}

}  // namespace
