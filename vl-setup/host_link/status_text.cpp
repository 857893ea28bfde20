#include "host_link/status_text.h"

#include <cstdio>

#include "support/shown_text.h"

namespace vl {

namespace {

constexpr const char* nobody_connected_text = "Şu an kimse bağlı değil.";
constexpr const char* nobody_and_closed_text = "Kimse bağlı değil — bağlanılma kapalı.";
constexpr const char* connected_prefix = "● Bağlı: ";
// The blanks that hold "güvenlik kodu" and the code's two parts together are non-breaking, so
// that a long line wraps before them: the owner reads the code out whole, beside its name.
constexpr const char* since_text = " saatinden beri · güvenlik\u00A0kodu\u00A0";
constexpr const char* code_parts_join = "\u00A0";

// The most characters shown of each text the remote side chose, so that the label stays on
// its line and the address, time and code on theirs below it.
constexpr std::size_t max_label = 32;
constexpr std::size_t max_email = 40;
constexpr std::size_t max_ip = 45;  // an IPv6 address with an embedded IPv4 one
constexpr std::size_t max_code = 12;

std::string session_label(const ActiveSessionInfo& session) {
    const std::string label = shown_text(session.controller_label, max_label);
    if (session.user_email.empty()) return label;
    return shown_text(session.user_email, max_email) + " — " + label;
}

std::string clock_text(const LocalClock& clock) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", clock.hour, clock.minute);
    return text;
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code cut after its third byte, moved on to the end of a character that the cut would
// split, so that both parts stay readable.
std::string split_security_code(const std::string& sas) {
    std::size_t cut = sas.size() < 3 ? sas.size() : 3;
    while (cut < sas.size() && is_continuation_byte(sas[cut])) ++cut;
    std::string parts = sas.substr(0, cut);
    parts += code_parts_join;
    parts += sas.substr(cut);
    return parts;
}

std::string session_entry(const ActiveSessionInfo& session, const LocalClockFn& to_local) {
    std::string entry = connected_prefix;
    entry += session_label(session);
    entry += "\nIP ";
    entry += shown_text(session.client_ip, max_ip);
    entry += " · ";
    entry += clock_text(to_local(session.started_at_ms));
    entry += since_text;
    entry += split_security_code(shown_text(session.sas, max_code));
    return entry;
}

}  // namespace

std::string session_status_text(const std::optional<TrayStatus>& status,
                                const LocalClockFn& to_local) {
    if (!status) return no_status_text;
    if (status->active_sessions.empty())
        return status->remote_access_enabled ? nobody_connected_text : nobody_and_closed_text;
    std::string text;
    for (const ActiveSessionInfo& session : status->active_sessions) {
        if (!text.empty()) text += "\r\n";
        text += session_entry(session, to_local);
    }
    return text;
}

}  // namespace vl
