#include "host_link/tray_json_tree.h"

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <utility>

namespace vl::json_tree {

namespace {

using json = nlohmann::json;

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

bool is_known_member(std::string_view name) {
    for (auto known : known_member_names)
        if (known == name) return true;
    return false;
}

Node node_of(Kind kind) {
    Node node;
    node.kind = kind;
    return node;
}

// Builds the tree from the parser's events. It rejects as early as it can: a top level that is
// not an object, nesting past the limit, and a missing, repeated or non-string tag.
class TreeBuilder : public nlohmann::json_sax<json> {
public:
    std::optional<Node> root;
    std::string op;
    bool have_op = false;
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
        node.text = std::move(s);
        return value(std::move(node));
    }
    bool binary(binary_t&) override { return reject("ikili değer"); }
    bool start_object(std::size_t) override { return start(Kind::object); }
    bool start_array(std::size_t) override { return start(Kind::array); }
    bool end_object() override { return end(); }
    bool end_array() override { return end(); }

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
    std::size_t skip_nesting_ = 0;

    bool reject(std::string why) {
        reason = std::move(why);
        return false;
    }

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
        node.name = std::exchange(pending_name_, {});
        open_.back().children.push_back(std::move(node));
        return true;
    }

    bool start(Kind kind) {
        if (depth_ == max_depth) return reject("iç içe geçme 127 düzeyi aşıyor");
        ++depth_;
        if (depth_ == 1 && kind != Kind::object) return reject("ileti bir JSON nesnesi değil");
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
        Node done = std::move(open_.back());
        open_.pop_back();
        if (open_.empty())
            root = std::move(done);
        else
            open_.back().children.push_back(std::move(done));
        return true;
    }
};

}  // namespace

MessageTree message_tree(std::string_view text) {
    TreeBuilder tree;
    const bool parsed = json::sax_parse(text.data(), text.data() + text.size(), &tree,
                                        json::input_format_t::json, /*strict=*/true,
                                        /*ignore_comments=*/false);
    MessageTree result{std::move(tree.root), std::move(tree.op), tree.have_op,
                       std::move(tree.reason)};
    if (!parsed) result.root.reset();
    return result;
}

}  // namespace vl::json_tree
