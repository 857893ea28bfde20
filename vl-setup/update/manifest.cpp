/*
 * Builds the web addresses of the release manifest and installer, and turns a downloaded manifest
 * into a checked UpdateRelease. read_manifest cleans the text, parses it as one JSON value, takes
 * three string members and validates two of them; the first problem ends it with an error.
 * compare_with_running then sets the release's digest against that of the running program.
 */
#include "update/manifest.h"

#include <nlohmann/json.hpp>

#include "build_settings.h"
#include "support/ascii_case.h"
#include "support/json_text.h"
#include "support/utf.h"

namespace vl {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

std::string without_leading_marks(std::string text) {
    std::size_t start = 0;
    // Removes every leading mark, not just one. start moves only past a complete match, so it
    // never exceeds the text's size, where compare would throw.
    while (text.compare(start, byte_order_mark.size(), byte_order_mark) == 0) {
        start += byte_order_mark.size();
    }
    return text.substr(start);
}

bool is_ascii_letter_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A member that is absent or not a string counts as missing.
Result<std::string> string_member(const nlohmann::json& document, const char* name) {
    // Valid JSON need not be an object: for [] or 5 the lookup is skipped and the member is
    // reported as missing.
    if (document.is_object()) {
        const auto found = document.find(name);
        if (found != document.end() && found->is_string()) return found->get<std::string>();
    }
    return fail("sürüm bilgisinde " + std::string(name) + " yok");
}

Result<nlohmann::json> parse_one_value(const std::string& text) {
    // The parser takes a NUL byte between tokens for the end of input and would ignore whatever
    // follows it.
    if (holds_nul_byte(text)) return fail("sürüm bilgisi okunamadı", json_nul_byte_text);
    try {
        // A strict parse accepts only white space (space, tab, LF, CR) after the value.
        return nlohmann::json::parse(text, nullptr, true, false);
    } catch (const nlohmann::json::exception& e) {
        // Not only syntax errors: a number too large for a double throws out_of_range.
        return fail("sürüm bilgisi okunamadı", e.what());
    }
}

}  // namespace

std::string download_base(std::string_view origin) {
    return std::string(origin) + std::string(build::download_path);
}

std::string manifest_address(std::string_view origin) {
    return download_base(origin) + "/version.json";
}

std::string download_address(std::string_view origin, std::string_view file) {
    return download_base(origin) + "/" + std::string(file);
}

// Upper-case digits are refused, so callers lower the text first, as read_manifest does.
bool is_digest_text(std::string_view text) {
    if (text.size() != 64) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Slashes, colons, spaces and percent signs all fall outside the accepted set, so the name stays a
// single path segment when download_address appends it. "Setup-1.2.exe" passes; "a/b.exe" and
// "a..b" do not.
bool is_release_file_name(std::string_view text) {
    if (text.empty() || text.find("..") != std::string_view::npos) return false;
    for (const char c : text) {
        if (!is_ascii_letter_or_digit(c) && c != '-' && c != '.' && c != '_') return false;
    }
    return true;
}

Result<UpdateRelease> read_manifest(std::string_view body) {
    const std::string text = without_leading_marks(utf16_to_utf8_lossy(utf8_to_utf16(body)));
    const auto document = parse_one_value(text);
    if (!document) return fail(document.error());

    UpdateRelease release;
    // Members are taken in the order version, sha256, file, so a manifest lacking several is
    // reported by the first one absent.
    auto version = string_member(*document, "version");
    if (!version) return fail(version.error());
    release.version = std::move(*version);
    auto sha256 = string_member(*document, "sha256");
    if (!sha256) return fail(sha256.error());
    release.sha256 = std::move(*sha256);
    auto file = string_member(*document, "file");
    if (!file) return fail(file.error());
    release.file = std::move(*file);

    // Lowered before the check, so a manifest may use upper-case hex; compare_with_running also
    // relies on it, matching the text exactly against digest_text's lower-case form.
    release.sha256 = ascii_lowered(release.sha256);
    if (!is_digest_text(release.sha256)) return fail("sürüm bilgisindeki karma geçersiz");
    if (!is_release_file_name(release.file)) return fail("sürüm bilgisindeki dosya adı geçersiz");
    return release;
}

// The digest alone decides. A release with the same version label but other bytes counts as
// available, and so does one with an older label.
UpdateReport compare_with_running(const UpdateRelease& release, std::string_view running_digest) {
    if (running_digest == release.sha256) return update_report::UpToDate{};
    return update_report::Available{release};
}

}  // namespace vl
