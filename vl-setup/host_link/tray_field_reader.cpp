#include "host_link/tray_field_reader.h"

#include <algorithm>

#include "host_link/rfc3339_time.h"
#include "host_link/uuid_text.h"

namespace vl {

using json_tree::Kind;
using json_tree::Node;

namespace {

std::string in_quotes(std::string_view name) { return "\"" + std::string(name) + "\""; }

}  // namespace

FieldReader::FieldReader(const Node& object, std::initializer_list<std::string_view> names)
    : count_(std::min(names.size(), most_fields)) {
    std::copy_n(names.begin(), count_, names_.begin());
    for (const Node& member : object.children) {
        for (std::size_t i = 0; i < count_; ++i) {
            if (names_[i] != member.name) continue;
            if (found_[i] != nullptr) note(in_quotes(member.name) + " iki kez verilmiş");
            found_[i] = &member;
        }
    }
}

bool FieldReader::boolean(std::string_view name) {
    const Node* node = typed(name, Kind::boolean, true);
    return node != nullptr && node->boolean;
}

bool FieldReader::boolean_or(std::string_view name, bool fallback) {
    const Node* node = typed(name, Kind::boolean, false);
    return node != nullptr ? node->boolean : fallback;
}

std::string FieldReader::text(std::string_view name) {
    const Node* node = typed(name, Kind::string, true);
    return node != nullptr ? node->text : std::string();
}

std::string FieldReader::text_or_empty(std::string_view name) {
    const Node* node = typed(name, Kind::string, false);
    return node != nullptr ? node->text : std::string();
}

std::optional<std::string> FieldReader::text_or_null(std::string_view name) {
    const Node* node = find(name);
    if (node == nullptr || node->kind == Kind::null) return std::nullopt;
    if (node->kind != Kind::string) {
        note(in_quotes(name) + " türü yanlış");
        return std::nullopt;
    }
    return node->text;
}

Uuid FieldReader::uuid(std::string_view name) {
    const Node* node = typed(name, Kind::string, true);
    if (node == nullptr) return {};
    auto parsed = parse_uuid(node->text);
    if (!parsed) note(in_quotes(name) + " bir UUID değil");
    return parsed.value_or(Uuid{});
}

std::int64_t FieldReader::instant(std::string_view name) {
    const Node* node = typed(name, Kind::string, true);
    if (node == nullptr) return 0;
    auto parsed = parse_rfc3339_utc_ms(node->text);
    if (!parsed) note(in_quotes(name) + " bir RFC 3339 tarih-saati değil");
    return parsed.value_or(0);
}

const Node* FieldReader::object(std::string_view name) { return typed(name, Kind::object, true); }

const Node* FieldReader::array(std::string_view name) { return typed(name, Kind::array, true); }

void FieldReader::note(std::string what) {
    if (!problem) problem = std::move(what);
}

const Node* FieldReader::find(std::string_view name) const {
    for (std::size_t i = 0; i < count_; ++i)
        if (names_[i] == name) return found_[i];
    return nullptr;
}

const Node* FieldReader::typed(std::string_view name, Kind kind, bool required) {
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

}  // namespace vl
