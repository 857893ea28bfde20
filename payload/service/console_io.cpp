/*
 * Reads lines from standard input and writes UTF-8 text to the standard streams, converting it
 * when the stream is a console. Write errors are dropped, so a closed or absent stream doesn't
 * alter a command's result.
 */
#include "service/console_io.h"

#include <windows.h>

#include <algorithm>

#include "service/text.h"

namespace vlhost {

namespace {

// Enough for two PINs and their line ends; more input than this is not ours to wait for.
constexpr size_t input_limit = 4096;

void write_all(DWORD which, std::string_view text) {
    HANDLE out = GetStdHandle(which);
    // A process started without standard streams can get a null handle here.
    if (out == nullptr || out == INVALID_HANDLE_VALUE || text.empty()) return;
    DWORD mode = 0;
    // GetConsoleMode fails for a pipe or a file, which makes it the test for a console.
    if (GetConsoleMode(out, &mode)) {
        // A console shows UTF-16; the raw UTF-8 bytes would come out garbled.
        const std::wstring wide = widen(text);
        DWORD written = 0;
        WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    // A pipe may take only part of the text, so the rest is offered again; a write of 0 bytes ends
    // the loop rather than repeating forever.
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written == 0)
            return;
        text.remove_prefix(written);
    }
}

}  // namespace

std::vector<std::string> read_input_lines(size_t count) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::string data;
    if (in != nullptr && in != INVALID_HANDLE_VALUE) {
        char buffer[512];
        // The limit is tested before each read, so data can end at up to 4095 + 512 = 4607 bytes.
        while (static_cast<size_t>(std::count(data.begin(), data.end(), '\n')) < count &&
               data.size() < input_limit) {
            DWORD got = 0;
            // A pipe closed by the writer makes ReadFile fail; that counts as the end of input,
            // and what came before it is kept.
            if (!ReadFile(in, buffer, sizeof(buffer), &got, nullptr) || got == 0) break;
            data.append(buffer, got);
        }
    }
    std::vector<std::string> lines;
    size_t start = 0;
    // The last line needs no LF: with count 2, "1234\r\n5678" gives "1234" and "5678".
    while (lines.size() < count && start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    // The input holds PINs: leave no copy behind in freed memory.
    SecureZeroMemory(data.data(), data.size());
    return lines;
}

void write_stdout(std::string_view text) { write_all(STD_OUTPUT_HANDLE, text); }

std::string error_report(const Failure& failure) {
    std::string out = "Error: " + failure.message + "\n";
    if (failure.causes.empty()) return out;
    out += "\nCaused by:\n";
    if (failure.causes.size() == 1) return out + "    " + failure.causes.front() + "\n";
    // Numbering starts at 0.
    for (size_t i = 0; i < failure.causes.size(); ++i)
        out += "    " + std::to_string(i) + ": " + failure.causes[i] + "\n";
    return out;
}

void write_error_report(const Failure& failure) {
    write_all(STD_ERROR_HANDLE, error_report(failure));
}

}  // namespace vlhost
