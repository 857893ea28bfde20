#include "host_link/tray_message.h"

#include <array>
#include <string>
#include <utility>

#include "host_link/tray_body_rewrite.h"
#include "host_link/tray_field_reader.h"
#include "host_link/tray_json_tree.h"
#include "support/json_text.h"

namespace vl {

namespace {

using json_tree::Kind;
using json_tree::Node;

// std::unexpected converts to whichever Result the caller returns, so the session reader and the
// variant readers share this.
std::unexpected<Error> rejected(std::string why) {
    return fail("Hizmet iletisi geçersiz", std::move(why));
}

// Serves both "status" and "session_notice". "user_email" may be left out here and is then empty,
// whereas an approval request must carry it.
Result<ActiveSessionInfo> read_session(const Node& object) {
    FieldReader in(
        object, {"session_id", "controller_label", "user_email", "client_ip", "started_at", "sas"});
    ActiveSessionInfo info;
    info.session_id = in.uuid("session_id");
    info.controller_label = in.text("controller_label");
    info.user_email = in.text_or_empty("user_email");
    info.client_ip = in.text("client_ip");
    info.started_at_ms = in.instant("started_at");
    info.sas = in.text("sas");
    if (in.problem) return rejected(*in.problem);
    return info;
}

Result<ServiceToTray> read_status(const Node& root) {
    FieldReader in(root, {"signaling_online", "remote_access_enabled", "locked_by_host", "paired",
                          "display_code", "active_sessions", "remote_pin_locked"});
    tray::Status status;
    status.signaling_online = in.boolean("signaling_online");
    status.remote_access_enabled = in.boolean("remote_access_enabled");
    status.locked_by_host = in.boolean("locked_by_host");
    status.paired = in.boolean("paired");
    status.display_code = in.text("display_code");
    const Node* sessions = in.array("active_sessions");
    status.remote_pin_locked = in.boolean("remote_pin_locked");
    if (in.problem) return rejected(*in.problem);
    // The pointer is not null from here on: array() notes a problem whenever it returns null, and
    // that has returned above.
    status.active_sessions.reserve(sessions->children.size());
    for (const Node& entry : sessions->children) {
        // One bad entry rejects the whole status, so a decoded list is never missing a session.
        if (entry.kind != Kind::object)
            return rejected("\"active_sessions\" öğesi bir nesne değil");
        auto info = read_session(entry);
        if (!info) return std::unexpected(info.error());
        status.active_sessions.push_back(std::move(*info));
    }
    return status;
}

Result<ServiceToTray> read_approval_request(const Node& root) {
    FieldReader in(root,
                   {"request_id", "controller_label", "fingerprint", "user_email", "client_ip"});
    tray::ApprovalRequest request;
    request.request_id = in.uuid("request_id");
    request.controller_label = in.text("controller_label");
    request.fingerprint = in.text("fingerprint");
    request.user_email = in.text("user_email");
    request.client_ip = in.text("client_ip");
    if (in.problem) return rejected(*in.problem);
    return request;
}

Result<ServiceToTray> read_session_notice(const Node& root) {
    FieldReader in(root, {"started", "info"});
    tray::SessionNotice notice;
    notice.started = in.boolean("started");
    const Node* info = in.object("info");
    if (in.problem) return rejected(*in.problem);
    // Not null for the same reason: object() notes a problem whenever it returns null.
    auto session = read_session(*info);
    if (!session) return std::unexpected(session.error());
    notice.info = std::move(*session);
    return notice;
}

// "code" and "error" may each be null or absent, and no combination of the two is refused.
// "display_code" must be a string but may be empty.
Result<ServiceToTray> read_pairing_code(const Node& root) {
    FieldReader in(root, {"code", "display_code", "error"});
    tray::PairingCode pairing;
    pairing.code = in.text_or_null("code");
    pairing.display_code = in.text("display_code");
    pairing.error = in.text_or_null("error");
    if (in.problem) return rejected(*in.problem);
    return pairing;
}

Result<ServiceToTray> read_send_files_result(const Node& root) {
    FieldReader in(root, {"ok", "message", "no_session"});
    tray::SendFilesResult result;
    result.ok = in.boolean("ok");
    result.message = in.text("message");
    result.no_session = in.boolean_or("no_session", false);
    if (in.problem) return rejected(*in.problem);
    return result;
}

// Ties an "op" tag to the function that reads its message. A new variant needs a reader, an entry
// in the table below with its size adjusted, and its field names in known_member_names.
struct Variant {
    std::string_view tag;
    Result<ServiceToTray> (*read)(const Node& root);
};
constexpr std::array<Variant, 5> variants = {{
    {"status", read_status},
    {"approval_request", read_approval_request},
    {"session_notice", read_session_notice},
    {"pairing_code", read_pairing_code},
    {"send_files_result", read_send_files_result},
}};

}  // namespace

Result<ServiceToTray> decode_service_to_tray(std::string_view body) {
    // The parser would pass over a byte order mark; only white space may lead.
    if (body.starts_with("\xEF\xBB\xBF")) return rejected("bayt sırası işareti");
    if (holds_nul_byte(body)) return rejected(json_nul_byte_text);
    const json_tree::MessageTree tree = json_tree::message_tree(prepared_for_parser(body));
    if (!tree.root) return rejected(tree.reason.empty() ? "JSON geçersiz" : tree.reason);
    if (!tree.have_op) return rejected("\"op\" yok");
    for (const Variant& variant : variants)
        if (variant.tag == tree.op) return variant.read(*tree.root);
    return rejected("bilinmeyen \"op\": " + tree.op);
}

// The other variants give nullopt, on which the listener goes on to the next frame.
std::optional<TrayStatus> tray_status_of(const ServiceToTray& message) {
    const auto* status = std::get_if<tray::Status>(&message);
    if (status == nullptr) return std::nullopt;
    return TrayStatus{status->active_sessions, status->remote_access_enabled};
}

}  // namespace vl
