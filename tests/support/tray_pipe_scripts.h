#pragma once
// The Status body that the tray pipe fixture serves, shared with the tests that check what the
// listener took from it.
#include <string>

namespace vltest {

inline const std::string fixture_status_body =
    R"({"op":"status","signaling_online":true,"remote_access_enabled":false,"locked_by_host":false,)"
    R"("paired":true,"display_code":"123 456","remote_pin_locked":false,"active_sessions":[)"
    R"({"session_id":"123e4567-e89b-12d3-a456-426614174000","controller_label":"Telefon",)"
    R"("client_ip":"10.0.0.2","started_at":"2026-12-22T21:30:00Z","sas":"ABCDEF"},)"
    R"({"session_id":"{00000000-0000-0000-0000-0000000000FF}","controller_label":"Laptop",)"
    R"("user_email":"ayse@example.com","client_ip":"10.0.0.3","started_at":"2026-12-22T09:30:00+03:00",)"
    R"("sas":"XYZ123"}]})";

}  // namespace vltest
