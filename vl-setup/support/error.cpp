#include "support/error.h"

namespace vl {

Error Error::wrapped(std::string outer) const {
    Error e(std::move(outer));
    e.causes.reserve(causes.size() + 1);
    // The old message goes in first, which keeps causes outermost first.
    e.causes.push_back(message);
    e.causes.insert(e.causes.end(), causes.begin(), causes.end());
    return e;
}

namespace {

// A message written as a whole sentence ends with a full stop; the cause that follows makes it
// one sentence again ("…başlatın: <why>"), so the stop goes. An ellipsis ("...") stays.
void end_clause_before_cause(std::string& text) {
    if (text.ends_with('.') && !text.ends_with("..")) text.pop_back();
}

}  // namespace

std::string Error::line() const {
    std::string out = message;
    for (const auto& cause : causes) {
        end_clause_before_cause(out);
        out += ": ";
        out += cause;
    }
    return out;
}

}  // namespace vl
