#pragma once
// A tray message body as a tree of JSON values, built from the library's parse events. Object
// members stay a list, in order, so that a field given twice is seen; the members of the
// message object that are no field of any variant are skipped, values unkept.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl::json_tree {

enum class Kind { null, boolean, number, string, array, object };

// A parsed JSON value. Object members stay a list, in order, so a field given twice is seen.
struct Node {
    Kind kind = Kind::null;
    bool boolean = false;
    std::string text;  // the value of a string
    std::string name;  // the member name, inside an object
    std::vector<Node> children;
};

struct MessageTree {
    std::optional<Node> root;  // the message object; nothing when the body was refused
    std::string op;            // the tag, when there was one
    bool have_op = false;
    std::string reason;  // why the body was refused, when the builder knows
};

// Parses the text (prepared_for_parser's) and builds the tree. It refuses as early as it can:
// a top level that is not an object, nesting past 127 levels, a repeated or non-string tag,
// and anything the library refuses.
MessageTree message_tree(std::string_view text);

}  // namespace vl::json_tree
