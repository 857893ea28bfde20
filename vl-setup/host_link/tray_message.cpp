/*
 * Decodes the JSON messages the host service sends to the tray, and converts the four-byte length
 * that frames them. A body is checked for a byte order mark and NUL bytes, rewritten so that the
 * JSON library does not refuse it over a number's size or a lone surrogate, parsed into a Node
 * tree, and handed to the reader listed for its "op" tag. That reader takes its fields through a
 * FieldReader, which keeps the first problem, so a message is accepted whole or rejected with one
 * reason. Readers hold pointers into the tree, which has to live until they return.
 */
#include "host_link/tray_message.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <utility>

#include "support/ascii_case.h"
#include "support/json_text.h"

namespace vl {

namespace {

using json = nlohmann::json;

// Destroying a Node destroys its children recursively, so this also bounds the stack that freeing
// a tree takes.
constexpr std::size_t max_depth = 127;  // the message object itself is level 1

// Every name that is a field of some variant. Other members of the message object can never
// matter, so their values are skipped as they are parsed instead of being kept.
constexpr std::array<std::string_view, 19> known_member_names = {"signaling_online",
                                                                 "remote_access_enabled",
                                                                 "locked_by_host",
                                                                 "paired",
                                                                 "display_code",
                                                                 "active_sessions",
                                                                 "remote_pin_locked",
                                                                 "request_id",
                                                                 "controller_label",
                                                                 "fingerprint",
                                                                 "user_email",
                                                                 "client_ip",
                                                                 "started",
                                                                 "info",
                                                                 "code",
                                                                 "error",
                                                                 "ok",
                                                                 "message",
                                                                 "no_session"};

// A field added to a variant's reader has to be added to the list as well. Otherwise its value is
// skipped during parsing and the reader reports it missing, or takes it for absent when it is
// optional. The test applies to the message object's own members; those of nested objects stay in
// the tree whatever their name, for FieldReader to ignore.
bool is_known_member(std::string_view name) {
    for (auto known : known_member_names)
        if (known == name) return true;
    return false;
}

// A number's value is not kept in a Node: the kind alone is enough to see that a field has the
// wrong type.
enum class Kind { null, boolean, number, string, array, object };

// A parsed JSON value. Object members stay a list, in order, so a field given twice is seen.
struct Node {
    Kind kind = Kind::null;
    bool boolean = false;
    std::string text;  // the value of a string
    std::string name;  // the member name, inside an object
    std::vector<Node> children;
};

Node node_of(Kind kind) {
    Node node;
    node.kind = kind;
    return node;
}

// Builds the tree from the parser's events. It rejects as early as it can: a top level that is
// not an object, nesting past the limit, and a missing, repeated or non-string tag.
class TreeBuilder : public nlohmann::json_sax<json> {
public:
    // Set when the outermost object closes, so it stays empty for a message that breaks off
    // earlier.
    std::optional<Node> root;
    // Kept apart from the tree, so the variant readers never meet "op" among the members.
    std::string op;
    bool have_op = false;
    // Why parsing stopped. A handler that returns false makes the library end the parse.
    std::string reason;

    bool null() override { return value(node_of(Kind::null)); }
    bool boolean(bool b) override {
        Node node = node_of(Kind::boolean);
        node.boolean = b;
        return value(std::move(node));
    }
    bool number_integer(number_integer_t) override { return value(node_of(Kind::number)); }
    bool number_unsigned(number_unsigned_t) override { return value(node_of(Kind::number)); }
    bool number_float(number_float_t, const string_t&) override {
        return value(node_of(Kind::number));
    }
    bool string(string_t& s) override {
        Node node = node_of(Kind::string);
        // The SAX interface lets the handler move the string out, which saves a copy.
        node.text = std::move(s);
        return value(std::move(node));
    }
    // The interface demands this handler, though JSON text has no binary values.
    bool binary(binary_t&) override { return reject("ikili değer"); }
    bool start_object(std::size_t) override { return start(Kind::object); }
    bool start_array(std::size_t) override { return start(Kind::array); }
    bool end_object() override { return end(); }
    bool end_array() override { return end(); }

    // Decides, at the message object's own level, where the coming value goes: "op" into the tag,
    // an unknown name nowhere, the others into the tree. The parser reports a name before its
    // value, so the decision waits in expecting_op_, skipping_ or pending_name_ until value() or
    // start() picks it up. Deeper down, "op" is a member like the others.
    bool key(string_t& name) override {
        if (skipping_) return true;
        if (depth_ == 1) {
            if (name == "op") {
                if (have_op) return reject("\"op\" iki kez verilmiş");
                expecting_op_ = true;
                return true;
            }
            if (!is_known_member(name)) {
                skipping_ = true;
                skip_nesting_ = 0;
                return true;
            }
        }
        pending_name_ = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        if (reason.empty()) reason = std::string("JSON geçersiz: ") + e.what();
        return false;
    }

private:
    std::vector<Node> open_;  // containers being filled, outermost first
    std::size_t depth_ = 0;   // also counts skipped containers
    std::string pending_name_;
    bool expecting_op_ = false;
    bool skipping_ = false;  // inside the value of a member that is skipped
    // Still 0 when the skipped value turns out to be a scalar, so a scalar arriving at 0 is the
    // whole value.
    std::size_t skip_nesting_ = 0;

    bool reject(std::string why) {
        reason = std::move(why);
        return false;
    }

    // Takes a finished scalar. For an unknown member "x":5 the nesting is 0, so the 5 itself ends
    // the skipping. For "x":[5], start() has raised the nesting to 1, the 5 is passed over, and
    // end() brings the nesting back to 0 and ends it.
    bool value(Node node) {
        if (depth_ == 0) return reject("ileti bir JSON nesnesi değil");
        if (skipping_) {
            if (skip_nesting_ == 0) skipping_ = false;
            return true;
        }
        if (expecting_op_) {
            expecting_op_ = false;
            if (node.kind != Kind::string) return reject("\"op\" bir metin değil");
            op = std::move(node.text);
            have_op = true;
            return true;
        }
        // Taking the name also clears it: array elements arrive without a key and must not inherit
        // an earlier one.
        node.name = std::exchange(pending_name_, {});
        open_.back().children.push_back(std::move(node));
        return true;
    }

    bool start(Kind kind) {
        // Tested before the count goes up: 127 open containers are allowed, the next is refused.
        // Skipped containers count too, so deep nesting cannot hide in an unknown member.
        if (depth_ == max_depth) return reject("iç içe geçme 127 düzeyi aşıyor");
        ++depth_;
        if (depth_ == 1 && kind != Kind::object) return reject("ileti bir JSON nesnesi değil");
        // An object or array given as the tag has to be refused here, since value() sees scalars
        // only.
        if (expecting_op_) return reject("\"op\" bir metin değil");
        if (skipping_) {
            ++skip_nesting_;
            return true;
        }
        open_.push_back(node_of(kind));
        open_.back().name = std::exchange(pending_name_, {});
        // Room for a session's members at once: a status may list a thousand sessions.
        if (kind == Kind::object) open_.back().children.reserve(8);
        return true;
    }

    bool end() {
        --depth_;
        if (skipping_) {
            if (--skip_nesting_ == 0) skipping_ = false;
            return true;
        }
        // Moved out before pop_back() destroys the element; after that, back() is the parent that
        // receives it.
        Node done = std::move(open_.back());
        open_.pop_back();
        if (open_.empty())
            root = std::move(done);
        else
            open_.back().children.push_back(std::move(done));
        return true;
    }
};

std::string in_quotes(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Reads the fields of one object. Members of other names are ignored; the first problem
// (a field twice, a wrong type, a missing required field) is kept and the rest is moot.
class FieldReader {
public:
    // The getters do not stop at a problem. They note it and return a default such as false, an
    // empty string or 0, so a caller must look here before it uses what it has read.
    std::optional<std::string> problem;

    // Matches members to names in one pass and keeps pointers into the object, which must outlive
    // the reader and stay unchanged. Names past the eighth would be cut off, so most_fields has to
    // grow before a variant gets a ninth field. A getter asked for a name that is not listed here
    // treats it as absent.
    FieldReader(const Node& object, std::initializer_list<std::string_view> names)
        : count_(std::min(names.size(), most_fields)) {
        std::copy_n(names.begin(), count_, names_.begin());
        for (const Node& member : object.children) {
            for (std::size_t i = 0; i < count_; ++i) {
                if (names_[i] != member.name) continue;
                // Repeats are found before any getter runs, so they win over a missing field or a
                // wrong type as the reported problem.
                if (found_[i] != nullptr) note(in_quotes(member.name) + " iki kez verilmiş");
                found_[i] = &member;
            }
        }
    }

    bool boolean(std::string_view name) {
        const Node* node = typed(name, Kind::boolean, true);
        return node != nullptr && node->boolean;
    }
    // Absence gives the fallback, but null or another type is a problem.
    bool boolean_or(std::string_view name, bool fallback) {
        const Node* node = typed(name, Kind::boolean, false);
        return node != nullptr ? node->boolean : fallback;
    }
    std::string text(std::string_view name) {
        const Node* node = typed(name, Kind::string, true);
        return node != nullptr ? node->text : std::string();
    }
    // Optional, but never null.
    std::string text_or_empty(std::string_view name) {
        const Node* node = typed(name, Kind::string, false);
        return node != nullptr ? node->text : std::string();
    }
    // Optional; null and absence both give nothing.
    std::optional<std::string> text_or_null(std::string_view name) {
        const Node* node = find(name);
        if (node == nullptr || node->kind == Kind::null) return std::nullopt;
        if (node->kind != Kind::string) {
            note(in_quotes(name) + " türü yanlış");
            return std::nullopt;
        }
        return node->text;
    }
    Uuid uuid(std::string_view name) {
        const Node* node = typed(name, Kind::string, true);
        if (node == nullptr) return {};
        auto parsed = parse_uuid(node->text);
        if (!parsed) note(in_quotes(name) + " bir UUID değil");
        return parsed.value_or(Uuid{});
    }
    std::int64_t instant(std::string_view name) {
        const Node* node = typed(name, Kind::string, true);
        if (node == nullptr) return 0;
        auto parsed = parse_rfc3339_utc_ms(node->text);
        if (!parsed) note(in_quotes(name) + " bir RFC 3339 tarih-saati değil");
        return parsed.value_or(0);
    }
    const Node* object(std::string_view name) { return typed(name, Kind::object, true); }
    const Node* array(std::string_view name) { return typed(name, Kind::array, true); }

    void note(std::string what) {
        if (!problem) problem = std::move(what);
    }

private:
    // The most fields a variant has; fixed, so that a list of a thousand sessions does not
    // allocate twice per session for them.
    static constexpr std::size_t most_fields = 8;
    std::size_t count_;
    std::array<std::string_view, most_fields> names_{};
    std::array<const Node*, most_fields> found_{};

    const Node* find(std::string_view name) const {
        for (std::size_t i = 0; i < count_; ++i)
            if (names_[i] == name) return found_[i];
        return nullptr;
    }
    // Absence is a problem only for a required field. Null is a kind of its own and therefore the
    // wrong type here, which is why text_or_null goes through find() instead.
    const Node* typed(std::string_view name, Kind kind, bool required) {
        const Node* node = find(name);
        if (node == nullptr) {
            if (required) note(in_quotes(name) + " eksik");
            return nullptr;
        }
        if (node->kind != kind) {
            note(in_quotes(name) + " türü yanlış");
            return nullptr;
        }
        return node;
    }
};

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

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Expects a character that is_hex accepts.
std::uint8_t hex_value(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return static_cast<std::uint8_t>(c - 'A' + 10);
}

// Fixed-width decimal field; false when any of the characters is not a digit.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    // A field that runs past the end counts as not being digits, so callers may try one before
    // they know the length.
    if (at + count > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

bool is_leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// m must be 1 to 12, as it indexes the table. The date parser tests the month first, and its ||
// stops before this call otherwise.
int days_in_month(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap_year(y) ? 29 : days[m - 1];
}
// Days from 1970-01-01 to the given proleptic Gregorian date.
std::int64_t days_from_civil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day at the end of the year; January and
    // February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years. January of year 0 becomes year -1, and (-1 - 399) / 400
    // gives era -1, so yoe is 399 rather than negative.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day within the March-based year, from 0. With March as month 0, (153 * month + 2) / 5 is the
    // number of days before that month: for April, 155 / 5 = 31.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01.
    // That date itself has y 1969, era 4, yoe 369, doy 306 and doe 135080, and 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + doe - 719468;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, the whole word.
bool is_json_number(std::string_view word) {
    std::size_t at = 0;
    // Moves at past a run of digits and fails on an empty run, which is what refuses "1." and
    // "1e".
    auto digits_from = [&](std::size_t from) {
        at = from;
        while (at < word.size() && is_digit(word[at])) ++at;
        return at > from;
    };
    if (at < word.size() && word[at] == '-') ++at;
    // A leading 0 stands alone: "01" stops before the 1 and fails the whole-word test at the end.
    if (at < word.size() && word[at] == '0')
        ++at;
    else if (!digits_from(at))
        return false;
    if (at < word.size() && word[at] == '.' && !digits_from(at + 1)) return false;
    if (at < word.size() && (word[at] == 'e' || word[at] == 'E')) {
        std::size_t from = at + 1;
        if (from < word.size() && (word[from] == '+' || word[from] == '-')) ++from;
        if (!digits_from(from)) return false;
    }
    return at == word.size();
}

// Takes in all ASCII letters, not just e and E, so that "12abc" stays one word and its digits are
// not replaced on their own.
bool is_word_byte(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' ||
           c == '-' || c == '.';
}

// The value of the four hexadecimal digits at `at`, or nothing when they are not all there.
std::optional<unsigned> hex4(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        if (!is_hex(text[i])) return std::nullopt;
        value = value << 4 | hex_value(text[i]);
    }
    return value;
}

// A character beyond U+FFFF is escaped as a high unit followed directly by a low one; either by
// itself stands for no character.
bool is_high_surrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

// A JSON string (quotes included) with every escape of an unpaired surrogate (backslash, u and
// D800 to DFFF) written as the escape of U+FFFD. The library refuses the whole message over one
// such escape, and a remote controller chooses its label: one label would hide every session.
// Escapes of a pair, and every other byte, stay as they are.
std::string with_lone_surrogates_replaced(std::string_view literal) {
    std::string out;
    out.reserve(literal.size());
    std::size_t i = 0;
    while (i < literal.size()) {
        if (literal[i] != '\\' || i + 1 >= literal.size()) {
            out += literal[i++];
            continue;
        }
        const auto unit = literal[i + 1] == 'u' ? hex4(literal, i + 2) : std::nullopt;
        // Stepping over both characters keeps an escaped backslash that is followed by uD800 from
        // being taken for a surrogate escape.
        if (!unit) {
            out += literal.substr(i, 2);  // another escape, or a malformed one the library refuses
            i += 2;
            continue;
        }
        if (is_high_surrogate(*unit) && literal.substr(i + 6, 2) == "\\u") {
            const auto next = hex4(literal, i + 8);
            if (next && is_low_surrogate(*next)) {
                out += literal.substr(i, 12);
                i += 12;
                continue;
            }
        }
        const bool lone = is_high_surrogate(*unit) || is_low_surrogate(*unit);
        out += lone ? std::string_view("\\ufffd") : literal.substr(i, 6);
        i += 6;
    }
    return out;
}

// What the library is given in place of the body. No field of any variant is a number, so a
// number's value never matters: in a field it is the wrong type whatever it holds, in any other
// member it is ignored. The library refuses a number beyond a double's range outright, which
// would reject a message over a member that must be ignored. So every number outside the
// strings is written as 0 first. Only a word that is one whole JSON number is replaced, and by
// a number, so the library accepts and refuses exactly what it would have. Inside the strings,
// unpaired surrogate escapes become U+FFFD (with_lone_surrogates_replaced).
std::string prepared_for_parser(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    std::size_t i = 0;
    while (i < body.size()) {
        std::size_t end = i + 1;
        if (body[i] == '"') {
            while (end < body.size() && body[end] != '"') end += body[end] == '\\' ? 2 : 1;
            // A backslash as the last byte carries end past the body, and an unterminated string
            // has no closing quote to include. The min covers both, and the parser then refuses
            // the text.
            end = std::min(end + 1, body.size());
            out += with_lone_surrogates_replaced(body.substr(i, end - i));
            i = end;
            continue;
        }
        if (is_word_byte(body[i])) {
            while (end < body.size() && is_word_byte(body[end])) ++end;
        }
        const std::string_view piece = body.substr(i, end - i);
        // 1e999 becomes 0. true, 01 and 1.2.3 are not whole JSON numbers and pass unchanged, the
        // last two to be refused by the parser. Punctuation and white space come through here one
        // byte at a time.
        out += is_json_number(piece) ? std::string_view("0") : piece;
        i = end;
    }
    return out;
}

}  // namespace

// The tag is looked up after the whole text has been parsed, so "op" may stand anywhere in the
// message object.
Result<ServiceToTray> decode_service_to_tray(std::string_view body) {
    // The parser would pass over a byte order mark; only white space may lead.
    if (body.starts_with("\xEF\xBB\xBF")) return rejected("bayt sırası işareti");
    if (holds_nul_byte(body)) return rejected(json_nul_byte_text);
    const std::string text = prepared_for_parser(body);
    TreeBuilder tree;
    // Strict mode refuses anything but white space after the object. A false result means that the
    // syntax was wrong or that a TreeBuilder handler stopped the parse.
    const bool parsed = json::sax_parse(text.data(), text.data() + text.size(), &tree,
                                        json::input_format_t::json, /*strict=*/true,
                                        /*ignore_comments=*/false);
    if (!parsed || !tree.root) return rejected(tree.reason.empty() ? "JSON geçersiz" : tree.reason);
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

// Least significant byte first: 2C 01 00 00 is 300. Each byte is widened to unsigned before the
// shift, so the top one cannot run into the sign bit of an int.
std::uint32_t frame_body_length(std::span<const std::uint8_t, frame_header_size> header) {
    return static_cast<std::uint32_t>(header[0]) | static_cast<std::uint32_t>(header[1]) << 8 |
           static_cast<std::uint32_t>(header[2]) << 16 |
           static_cast<std::uint32_t>(header[3]) << 24;
}

// The reverse of frame_body_length: 300 gives 2C 01 00 00.
std::string frame_header(std::uint32_t length) {
    std::string header(frame_header_size, '\0');
    for (std::size_t i = 0; i < frame_header_size; ++i)
        header[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return header;
}

// The length counts the body's bytes without the header, and has to fit in 32 bits.
std::string encode_frame(std::string_view body) {
    return frame_header(static_cast<std::uint32_t>(body.size())) + std::string(body);
}

// Accepts 32 hexadecimal digits, the 36-character form with hyphens, and that form in braces (38)
// or after "urn:uuid:" (45), in either letter case. Inside braces or after the prefix the hyphens
// are required, since 36 characters remain.
std::optional<Uuid> parse_uuid(std::string_view text) {
    if (text.size() == 45 && equal_ignoring_ascii_case(text.substr(0, 9), "urn:uuid:"))
        text.remove_prefix(9);
    else if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    const bool hyphenated = text.size() == 36;
    if (!hyphenated && text.size() != 32) return std::nullopt;
    Uuid uuid{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (hyphenated && (i == 8 || i == 13 || i == 18 || i == 23)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        if (!is_hex(text[i])) return std::nullopt;
        // Two digits fill one byte, the first moved up by the second: "a1" leaves 0x0A and then
        // 0xA1.
        uuid[nibble / 2] = static_cast<std::uint8_t>(uuid[nibble / 2] << 4 | hex_value(text[i]));
        ++nibble;
    }
    return uuid;
}

std::optional<std::int64_t> parse_rfc3339_utc_ms(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM); the letters in either case.
    int year, month, day, hour, minute, second;
    // The size test guards the direct indexing that follows, up to text[19]. Twenty characters is
    // the shortest full form, such as 2000-01-01T00:00:00Z.
    if (!digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' ||
        !digits(text, 5, 2, month) || text[7] != '-' || !digits(text, 8, 2, day) ||
        (text[10] != 'T' && text[10] != 't') || !digits(text, 11, 2, hour) || text[13] != ':' ||
        !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return std::nullopt;
    // Second 60 is let through for leap seconds; 23:59:60 comes out as the midnight that follows.
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 ||
        minute > 59 || second > 60)
        return std::nullopt;
    std::size_t at = 19;
    int millis = 0;
    if (text[at] == '.') {
        ++at;
        const std::size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Digits after the third are read but dropped, not rounded: .1239 gives 123.
            if (at - first < 3) millis = millis * 10 + (text[at] - '0');
            ++at;
        }
        if (at == first) return std::nullopt;
        // Pads a short fraction to thousandths: .5 goes from 5 to 50 to 500.
        for (std::size_t n = at - first; n < 3; ++n) millis *= 10;
    }
    int offset_minutes = 0;
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int offset_hour, offset_minute;
        if (!digits(text, at + 1, 2, offset_hour) || at + 3 >= text.size() || text[at + 3] != ':' ||
            !digits(text, at + 4, 2, offset_minute) || offset_hour > 23 || offset_minute > 59)
            return std::nullopt;
        // An offset says how far the local clock is ahead of UTC, so it is subtracted below:
        // 12:00:00+03:00 gives 180 minutes and becomes 09:00:00 UTC.
        offset_minutes = (text[at] == '+' ? 1 : -1) * (offset_hour * 60 + offset_minute);
        at += 6;
    } else {
        return std::nullopt;
    }
    // Nothing may follow the zone, not even white space.
    if (at != text.size()) return std::nullopt;
    const std::int64_t seconds = days_from_civil(year, month, day) * 86400 + hour * 3600 +
                                 minute * 60 + second - offset_minutes * 60;
    // The fraction counts forward before 1970 as well: 1969-12-31T23:59:59.5Z is -1 * 1000 + 500 =
    // -500.
    return seconds * 1000 + millis;
}

}  // namespace vl
