// Times the program's own file hashing (read in 1 MiB chunks, SHA-256 through CNG) on one file:
//   hash_bench.exe FILE RUNS
// Prints "<digest> <median milliseconds>"; bench/hash sets it beside sha256sum.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "update/file_digest_win.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: hash_bench FILE RUNS\n");
        return 2;
    }
    const int runs = std::max(1, _wtoi(argv[2]));
    std::vector<double> times;
    std::string digest;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = vl::file_sha256_text(argv[1]);
        const auto end = std::chrono::steady_clock::now();
        if (!result) {
            std::fprintf(stderr, "%s\n", result.error().line().c_str());
            return 1;
        }
        digest = *result;
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%s %.1f\n", digest.c_str(), times[times.size() / 2]);
    return 0;
}
