// Feeds arbitrary bodies to the release manifest reader. A release it accepts is what the
// update button shows and what the download is checked against, so its fields must keep their
// promises whatever the server sent; a rejection must be one of the known messages.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "support/utf.h"
#include "update/manifest.h"

namespace {

void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "manifest property broken: %s\n", what);
    std::abort();
}

bool is_lower_hex_digest(std::string_view text) {
    if (text.size() != 64) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool is_safe_file_name(std::string_view text) {
    if (text.empty() || text.find("..") != std::string_view::npos) return false;
    for (const char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-' && c != '.' && c != '_') return false;
    }
    return true;
}

bool is_known_rejection(const vl::Error& error) {
    if (error.message == "sürüm bilgisi okunamadı") return error.causes.size() == 1;
    constexpr std::array<std::string_view, 5> plain = {
        "sürüm bilgisinde version yok", "sürüm bilgisinde sha256 yok", "sürüm bilgisinde file yok",
        "sürüm bilgisindeki karma geçersiz", "sürüm bilgisindeki dosya adı geçersiz"};
    for (const auto message : plain) {
        if (error.message == message) return error.causes.empty();
    }
    return false;
}

void check_release(const vl::UpdateRelease& release) {
    check(is_lower_hex_digest(release.sha256), "sha256 is 64 lower-case hex digits");
    check(is_safe_file_name(release.file), "file is a plain safe name");
    check(vl::is_valid_utf8(release.version), "version is valid UTF-8");

    check(std::holds_alternative<vl::update_report::UpToDate>(
              vl::compare_with_running(release, release.sha256)),
          "the same digest is up to date");
    std::string other = release.sha256;
    other[0] = other[0] == '0' ? '1' : '0';
    const auto offered = vl::compare_with_running(release, other);
    const auto* available = std::get_if<vl::update_report::Available>(&offered);
    check(available != nullptr && available->release == release,
          "another digest offers the release unchanged");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const auto read = vl::read_manifest(body);
    if (read) {
        check_release(*read);
    } else {
        check(is_known_rejection(read.error()), "a rejection is one of the known messages");
    }

    // Byte-order marks in front are dropped before anything is read.
    const auto marked = vl::read_manifest("\xEF\xBB\xBF\xEF\xBB\xBF" + body);
    check(marked == read, "leading byte-order marks change nothing");

    // JSON white space after the value is allowed; only the reader's position text may move.
    const auto padded = vl::read_manifest(body + " \t\r\n");
    check(padded.has_value() == read.has_value(), "trailing white space keeps the outcome");
    if (read) {
        check(*padded == *read, "trailing white space keeps the release");
    } else {
        check(padded.error().message == read.error().message,
              "trailing white space keeps the rejection");
    }
    return 0;
}
