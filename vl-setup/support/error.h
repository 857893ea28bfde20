#pragma once
// Errors are values: a Turkish message for the user and an ordered chain of causes,
// outermost first. Its one-line form joins them with ": ".
#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace vl {

struct Error {
    std::string message;
    std::vector<std::string> causes;  // outermost first, innermost last

    Error() = default;
    explicit Error(std::string msg) : message(std::move(msg)) {}
    Error(std::string msg, std::vector<std::string> chain)
        : message(std::move(msg)), causes(std::move(chain)) {}

    // This error as the cause of a new, outer message.
    [[nodiscard]] Error wrapped(std::string outer) const;
    // The one-line form: message, then ": " and each cause in order. A full stop that would
    // stand right before ": " is left out.
    [[nodiscard]] std::string line() const;

    bool operator==(const Error&) const = default;
};

template <typename T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected(Error(std::move(message)));
}
inline std::unexpected<Error> fail(std::string message, std::string cause) {
    return std::unexpected(Error(std::move(message), {std::move(cause)}));
}
inline std::unexpected<Error> fail(Error error) { return std::unexpected(std::move(error)); }

}  // namespace vl
