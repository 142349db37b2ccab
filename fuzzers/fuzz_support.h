#pragma once
// What every fuzz target shares: a private folder for the files it reads and
// writes (in memory where the system has /dev/shm, as saves sync), and a
// check that stops the run when a property of the reader does not hold.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzzsupport {

inline const std::string& Folder() {
    // Never destroyed: the exit handler that removes the folder still needs it.
    static const std::string* folder = [] {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        auto* templ = new std::string(std::string(base) + "/orv-fuzz-XXXXXX");
        if (!::mkdtemp(templ->data())) std::abort();
        std::atexit([] { std::error_code ec; std::filesystem::remove_all(Folder(), ec); });
        return templ;
    }();
    return *folder;
}

// Writes the input as the file name in the private folder and gives its path.
inline std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

inline std::string Bytes(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline std::string ReadAll(const std::string& path) {
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

// Floats compared by their bits, so a NaN the file holds equals itself.
inline bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace fuzzsupport

#define FUZZ_CHECK(cond)                                                                        \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "property does not hold: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)
