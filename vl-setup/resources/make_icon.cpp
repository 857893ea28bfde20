// Build-time tool: writes the application icon file that the resource script embeds.
#include <cstdio>

#include "install/icon.h"

int main(int argc, char** argv) {
    // Exit code 2 means wrong usage, 1 a file that could not be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon OUTPUT.ico\n");
        return 2;
    }
    const auto bytes = vl::build_icon_file();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show only here; the file is closed even
    // after a short write.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
