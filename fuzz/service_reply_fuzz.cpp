// Feeds arbitrary service output to the error-report and answer readers. The white-space table
// and the line cutting here are written apart from the product's so that a slip in either shows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host_link/service_reply.h"
#include "support/shown_text.h"
#include "support/utf.h"

namespace {

// The longest error text, in characters, that a message box shows of the service's report.
constexpr std::size_t longest_shown_error = 300;

// Aborting is how a broken property reaches the fuzzer: it treats the abort as a crash and keeps
// the input. Unlike assert, this also works in a build with NDEBUG.
void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "service reply property broken: %s\n", what);
    std::abort();
}

// The trip through UTF-16 and back gives the helpers below valid UTF-8 whatever the fuzzer sent;
// code_points does not check its input.
std::string decoded(std::string_view bytes) {
    return vl::utf16_to_utf8_lossy(vl::utf8_to_utf16(bytes));
}

// Zero-width space (U+200B) and the byte-order mark (U+FEFF) are not in the table, so they count
// as text and stop a trim.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Code points of valid UTF-8 text, each with its byte length.
struct CodePoint {
    char32_t value;
    std::size_t length;
};

// The text must be valid UTF-8: the lead byte alone decides the length, and the bytes after it are
// read without a bounds check.
std::vector<CodePoint> code_points(std::string_view text) {
    std::vector<CodePoint> points;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shift strips the length marker from the lead byte. For C2 A0 the length is 2, the
        // mask 0x7F >> 2 is 0x1F, and 0xC2 gives 2; the next byte adds its low six bits, (2 << 6)
        // | 0x20 = 0xA0, the no-break space.
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        }
        points.push_back({value, length});
        at += length;
    }
    return points;
}

// Counted in bytes, not characters, so that callers can pass it to substr. Text of nothing but
// white space gives its whole size.
std::size_t leading_space_bytes(std::string_view text) {
    std::size_t bytes = 0;
    for (const auto point : code_points(text)) {
        if (!is_white_space(point.value)) break;
        bytes += point.length;
    }
    return bytes;
}

// UTF-8 is decoded from the front here, so the points are collected first and then walked
// backwards.
std::size_t trailing_space_bytes(std::string_view text) {
    const auto points = code_points(text);
    std::size_t bytes = 0;
    for (auto it = points.rbegin(); it != points.rend() && is_white_space(it->value); ++it) {
        bytes += it->length;
    }
    return bytes;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t front = leading_space_bytes(text);
    if (front == text.size()) return {};
    text.remove_prefix(front);
    // Counted after the front is gone, so no byte is taken off twice.
    text.remove_suffix(trailing_space_bytes(text));
    return text;
}

bool has_edge_space(std::string_view text) {
    return leading_space_bytes(text) > 0 || trailing_space_bytes(text) > 0;
}

// The views point into the text, which must outlive them. A CR goes only when an LF follows:
// "a\r\nb\r" gives "a" and "b\r". Empty text has no lines, and a final LF adds no empty one.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::size_t cut = end;
        // Without cut > start, an LF at the very beginning would make this read the byte before
        // the text.
        if (!last && cut > start && text[cut - 1] == '\r') --cut;
        lines.push_back(text.substr(start, cut - start));
        // After a last line without LF this is one past the size, which ends the loop.
        start = end + 1;
    }
    return lines;
}

// Works out from the report's own lines what the extracted line may be, then compares. The report
// must already be decoded, since the helpers need valid UTF-8.
void check_error_report(std::string_view report) {
    const std::string line = vl::extract_service_error(report);
    check(vl::is_valid_utf8(line), "the error line is valid UTF-8");

    const auto lines = lines_of(report);
    const auto error_line = std::find_if(
        lines.begin(), lines.end(), [](std::string_view l) { return l.starts_with("Error: "); });
    if (error_line == lines.end()) {
        // Only white space is cut away, all of it at both ends, nothing else.
        check(!has_edge_space(line), "no edge white space without an error line");
        const std::size_t front = leading_space_bytes(report);
        // The three parts must add up to the whole report: " ab\n" has 1 byte in front, "ab", and
        // 1 byte behind, 4 - 1 - 2. An empty result is right only when everything was white space.
        const bool only_trimmed =
            line.empty() ? front == report.size()
                         : report.substr(front, line.size()) == line &&
                               trailing_space_bytes(report) == report.size() - front - line.size();
        check(only_trimmed, "without an error line the report is only trimmed");
        return;
    }

    // 7 is the length of "Error: ".
    const std::string_view message = error_line->substr(7);
    check(line.find('\n') == std::string::npos, "an error line gives one line");
    check(line.starts_with(message), "the error line's message comes first, unchanged");
    // The search starts at the first line again, so a heading above the error line counts too.
    const auto caused_by = std::find_if(
        lines.begin(), lines.end(), [](std::string_view l) { return trimmed(l) == "Caused by:"; });
    if (caused_by == lines.end()) {
        check(line == message, "without causes the message stands alone");
        return;
    }
    // A heading alone does not oblige the reader to add a cause; the bare message is accepted as
    // well.
    if (line == message) return;
    // " (" and ")" take three bytes, so a size above message + 3 means that the cause is not
    // empty: "A (B)" has 5 bytes, more than 1 + 3.
    check(line.size() > message.size() + 3 && line.substr(message.size(), 2) == " (" &&
              line.ends_with(')'),
          "a cause follows in parentheses");
    // Skips " (" and leaves out the final ")": for "A (B)" this is one byte from offset 3.
    const std::string_view cause =
        std::string_view(line).substr(message.size() + 2, line.size() - message.size() - 3);
    check(cause != message, "a cause equal to the message is not repeated");
    // The cause line is trimmed before its number goes, so only a numbered cause may start
    // with white space.
    const bool from_a_cause_line = std::any_of(caused_by + 1, lines.end(), [&](std::string_view l) {
        const std::string_view cause_line = trimmed(l);
        if (cause_line == cause) return true;
        // "0: disk full" splits at offset 1 into the digits "0" and the cause "disk full". With
        // "disk: full" the part before the colon is no number, so only the whole line can match.
        const std::size_t colon = cause_line.find(": ");
        return colon != std::string_view::npos && cause_line.substr(colon + 2) == cause &&
               std::all_of(cause_line.begin(), cause_line.begin() + colon,
                           [](char c) { return c >= '0' && c <= '9'; });
    });
    check(from_a_cause_line,
          "the cause is a trimmed line after \"Caused by:\", its number dropped");
}

// White space may stand before the brace, so an indented answer still counts.
bool has_answer_line(std::string_view text) {
    const auto lines = lines_of(text);
    return std::any_of(lines.begin(), lines.end(), [](std::string_view l) {
        const std::string_view rest = l.substr(leading_space_bytes(l));
        return rest.starts_with('{');
    });
}

// Gives one answer to several readers and checks them against each other, so no expected value has
// to be known for random input.
void check_answer(const nlohmann::json& answer) {
    check(answer.is_object(), "a parsed answer is an object");

    const auto pairing = vl::read_pairing_code_answer(answer);
    check(pairing ? pairing->pairing_code.has_value() : pairing.error().message == "kod yok",
          "a pairing-code answer has its code or fails with \"kod yok\"");
    const auto setup = vl::read_setup_answer(answer);
    // Where the pairing reader fails for want of a code, the setup reader must still return a
    // result, just without one.
    check(pairing ? *pairing == setup : !setup.pairing_code, "setup reads the code the same way");

    const auto unlock = vl::read_unlock_answer(answer);
    const bool on = vl::check_access_answer(answer, true).has_value();
    const bool off = vl::check_access_answer(answer, false).has_value();
    // When unlock reads neither On nor Off, both calls must be refused.
    check(on == (unlock == vl::RemoteAccessState::On) &&
              off == (unlock == vl::RemoteAccessState::Off),
          "set-access accepts exactly the state unlock reports");
}

// The parser gets the raw bytes while the line search gets the decoded text, so the two must agree
// on invalid UTF-8 as well.
void check_standard_output(std::string_view bytes) {
    const auto parsed = vl::parse_last_json_line(bytes);
    // Only this message means that no answer line was found. A line such as "{oops" is found but
    // does not parse, so it must fail with another message.
    const bool no_answer = !parsed && parsed.error().message == "Beklenmeyen çıktı";
    check(no_answer == !has_answer_line(decoded(bytes)),
          "\"Beklenmeyen çıktı\" exactly when no line starts with {");
    if (parsed) check_answer(*parsed);

    // Lines before the answer line are never looked at.
    const auto after_other_answer =
        vl::parse_last_json_line("{\"earlier\":1}\n" + std::string(bytes));
    if (no_answer) {
        check(after_other_answer && *after_other_answer == nlohmann::json{{"earlier", 1}},
              "an earlier answer is used when nothing follows it");
    } else {
        // Holds for failures too: a broken last answer must not make the parser fall back to the
        // earlier good one.
        check(after_other_answer == parsed, "an earlier line changes nothing");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = decoded(bytes);

    check_error_report(text);
    (void)vl::extract_service_error(bytes);  // undecoded bytes must not crash it either
    // Takes the raw bytes, while the expected text below is built from the decoded ones; they
    // match only if the product decodes before it extracts.
    const std::string failure = vl::service_failure_message(bytes);
    const std::string extracted = vl::extract_service_error(text);
    check(failure == (extracted.empty()
                          ? "İşlem başarısız"
                          : vl::shown_text_with_line_breaks(extracted, longest_shown_error)),
          "a failed run reads its decoded standard error, made safe for a message box");
    check(std::none_of(failure.begin(), failure.end(),
                       [](char c) {
                           // char may be signed, and then the bytes of a letter such as "ş" would
                           // be negative and pass for control characters below 0x20.
                           const auto byte = static_cast<unsigned char>(c);
                           return (byte < 0x20 && c != '\r' && c != '\n') || byte == 0x7F;
                       }),
          "a failure message holds no control character but its line breaks");

    check_standard_output(bytes);
    return 0;
}
