#pragma once
// Where a Wine process's resident memory is, from the Linux side: under Wine the working set
// a program reports is the Linux RSS of its process, and /proc/PID/smaps (read through the Z:
// drive) says which mapping holds it. Used by the benchmarks to compare two programs mapping
// by mapping; a bench helper, read only, never part of the product.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vlbench {

namespace fs = std::filesystem;

inline std::string read_linux_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A /proc file with NUL-separated entries (cmdline, environ) as a list.
inline std::vector<std::string> nul_separated(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find('\0', at);
        parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return parts;
}

inline std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// "WINEPREFIX=..." as this process sees it (its own Linux process is /proc/self).
inline std::string own_wineprefix_entry() {
    for (const auto& entry : nul_separated(read_linux_file(L"Z:\\proc\\self\\environ")))
        if (entry.rfind("WINEPREFIX=", 0) == 0) return entry;
    return {};
}

// The Linux pid of the process of this Wine prefix that runs the program named image (the
// end of its first command-line word) with every one of the words among its arguments, all
// compared without case; 0 when there is none.
inline unsigned long linux_pid_of(const std::string& image,
                                  const std::vector<std::string>& words = {}) {
    const std::string prefix = own_wineprefix_entry();
    if (prefix.empty()) return 0;
    const std::string wanted = lower(image);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(L"Z:\\proc", error)) {
        const std::wstring name = entry.path().filename().wstring();
        if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
        const auto command = nul_separated(read_linux_file(entry.path() / L"cmdline"));
        if (command.empty()) continue;
        const std::string program = lower(command[0]);
        if (program.size() < wanted.size() ||
            program.compare(program.size() - wanted.size(), wanted.size(), wanted) != 0)
            continue;
        std::string arguments;
        for (std::size_t i = 1; i < command.size(); ++i) arguments += lower(command[i]) + " ";
        const bool all = std::all_of(words.begin(), words.end(), [&](const std::string& word) {
            return arguments.find(lower(word)) != std::string::npos;
        });
        if (!all) continue;
        const auto environment = nul_separated(read_linux_file(entry.path() / L"environ"));
        if (std::find(environment.begin(), environment.end(), prefix) != environment.end())
            return std::wcstoul(name.c_str(), nullptr, 10);
    }
    return 0;
}

// Resident kB by mapping: a file by its name (a DLL, a shared object, a font, the program),
// "[heap]", "[stack]", or "[anonymous]" for the unnamed private mappings (the Windows heaps,
// stacks and the other memory Wine allocates for the program).
inline std::map<std::string, long> resident_kb_by_mapping(unsigned long pid) {
    std::map<std::string, long> kb;
    if (pid == 0) return kb;
    const std::string text =
        read_linux_file(fs::path(L"Z:\\proc") / std::to_wstring(pid) / L"smaps");
    std::istringstream lines(text);
    std::string line, current;
    while (std::getline(lines, line)) {
        if (line.rfind("Rss:", 0) == 0) {
            kb[current] += std::strtol(line.c_str() + 4, nullptr, 10);
            continue;
        }
        // A mapping's first line: range, permissions, offset, device, inode, then the name.
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode;
        if (!(fields >> range >> permissions >> offset >> device >> inode)) continue;
        if (range.find('-') == std::string::npos || range.back() == ':') continue;
        std::string name;
        std::getline(fields, name);
        name.erase(0, name.find_first_not_of(' '));
        if (name.empty()) {
            current = "[anonymous]";
        } else if (name[0] == '/') {
            const auto slash = name.rfind('/');
            current = name.substr(slash + 1);
        } else {
            current = name;
        }
    }
    return kb;
}

// Two processes side by side, the mappings that differ most first; the mappings under
// min_kb of difference are summed in one line.
inline void print_memory_breakdown(const char* first_name, const std::map<std::string, long>& first,
                                   const char* second_name,
                                   const std::map<std::string, long>& second, long min_kb = 64) {
    if (first.empty() || second.empty()) {
        std::printf("  resident by mapping: not read (no Linux process found or no smaps)\n");
        return;
    }
    std::map<std::string, std::pair<long, long>> both;
    long first_total = 0, second_total = 0;
    for (const auto& [name, kb] : first) {
        both[name].first = kb;
        first_total += kb;
    }
    for (const auto& [name, kb] : second) {
        both[name].second = kb;
        second_total += kb;
    }
    std::vector<std::pair<std::string, std::pair<long, long>>> rows(both.begin(), both.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second.first - a.second.second > b.second.first - b.second.second;
    });
    std::printf("  resident by mapping (Linux smaps, kB)    %10s %10s %10s\n", first_name,
                second_name, "difference");
    long small_first = 0, small_second = 0;
    for (const auto& [name, kb] : rows) {
        const long difference = kb.first - kb.second;
        if (difference < min_kb && difference > -min_kb) {
            small_first += kb.first;
            small_second += kb.second;
            continue;
        }
        std::printf("    %-38.38s %10ld %10ld %+10ld\n", name.c_str(), kb.first, kb.second,
                    difference);
    }
    std::printf("    %-38.38s %10ld %10ld %+10ld\n", "(the rest)", small_first, small_second,
                small_first - small_second);
    std::printf("    %-38.38s %10ld %10ld %+10ld\n", "total", first_total, second_total,
                first_total - second_total);
}

}  // namespace vlbench
