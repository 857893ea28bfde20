#pragma once
// Reads the fields of one object of a tray message by exact name, each as the JSON type it
// must have. Members of other names are ignored; the first problem (a field twice, a wrong
// type, a missing required field, a UUID or date-time that does not parse) is kept and the
// rest is moot.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "host_link/tray_json_tree.h"
#include "host_link/tray_status.h"

namespace vl {

class FieldReader {
public:
    std::optional<std::string> problem;

    FieldReader(const json_tree::Node& object, std::initializer_list<std::string_view> names);

    bool boolean(std::string_view name);
    bool boolean_or(std::string_view name, bool fallback);
    std::string text(std::string_view name);
    // Optional, but never null.
    std::string text_or_empty(std::string_view name);
    // Optional; null and absence both give nothing.
    std::optional<std::string> text_or_null(std::string_view name);
    Uuid uuid(std::string_view name);
    std::int64_t instant(std::string_view name);
    const json_tree::Node* object(std::string_view name);
    const json_tree::Node* array(std::string_view name);

    void note(std::string what);

private:
    // The most fields a variant has; fixed, so that a list of a thousand sessions does not
    // allocate twice per session for them.
    static constexpr std::size_t most_fields = 8;
    std::size_t count_;
    std::array<std::string_view, most_fields> names_{};
    std::array<const json_tree::Node*, most_fields> found_{};

    const json_tree::Node* find(std::string_view name) const;
    const json_tree::Node* typed(std::string_view name, json_tree::Kind kind, bool required);
};

}  // namespace vl
