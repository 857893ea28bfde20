/*
 * Walks the words after a subcommand once and fills an Options value, or stops with a usage
 * failure at the first word it can't accept. An address is checked as soon as it is read.
 */
#include "service/arguments.h"

namespace vlhost {

namespace {
constexpr size_t api_url_limit = 2048;
}

bool is_acceptable_api_url(const std::string& url) {
    if (url.size() > api_url_limit) return false;
    const bool https = url.starts_with("https://"), http = url.starts_with("http://");
    if (!https && !http) return false;
    if (url.size() == (https ? 8u : 7u)) return false;
    // Unsigned, so UTF-8 bytes from 0x80 up don't turn negative and count as blanks.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

Outcome<Options> parse_options(std::span<const std::string> args, bool takes_api) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--api" && takes_api) {
            if (i + 1 >= args.size()) return usage_failure("--api için adres eksik");
            if (options.api) return usage_failure("--api birden fazla verildi");
            // Steps over the address, so the loop doesn't read it as an option.
            options.api = args[++i];
            if (!is_acceptable_api_url(*options.api))
                return usage_failure("Geçersiz API adresi: " + *options.api);
        } else {
            return usage_failure("Bilinmeyen seçenek: " + arg);
        }
    }
    if (takes_api && !options.api) return usage_failure("--api adresi gerekli");
    return options;
}

}  // namespace vlhost
