#pragma once
// Errors are values here too: the Turkish message the caller shows, then the causes, outermost
// first. The installer reads them from the error report that main() writes.
#include <expected>
#include <string>
#include <vector>

namespace vlhost {

struct Failure {
    std::string message;
    std::vector<std::string> causes;
    int exit_code = 1;
};

template <typename T>
using Outcome = std::expected<T, Failure>;
using Done = std::expected<void, Failure>;

inline std::unexpected<Failure> fail(std::string message) {
    return std::unexpected(Failure{std::move(message), {}, 1});
}
inline std::unexpected<Failure> fail(std::string message, std::string cause) {
    return std::unexpected(Failure{std::move(message), {std::move(cause)}, 1});
}
// Wrong use of the command line.
inline std::unexpected<Failure> usage_failure(std::string message) {
    return std::unexpected(Failure{std::move(message), {}, 2});
}

}  // namespace vlhost
