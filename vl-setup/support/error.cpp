/*
 * Nests an error under a new message and flattens the chain for display.
 */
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

std::string Error::line() const {
    std::string out = message;
    for (const auto& cause : causes) {
        out += ": ";
        out += cause;
    }
    return out;
}

}  // namespace vl
