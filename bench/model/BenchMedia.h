#pragma once
// What the whole-step benchmarks share: timing a step, the median of runs,
// and the media of a large project (random bytes, so nothing compresses or
// is stored twice).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace nocteva::bench {

inline double Time(const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline void WriteRandomFile(const std::filesystem::path& path, std::size_t bytes, std::mt19937_64& random)
{
    std::ofstream out(path, std::ios::binary);
    std::vector<std::uint64_t> block(8192);
    std::size_t left = bytes;
    while (left > 0) {
        for (auto& v : block)
            v = random();
        const std::size_t n = std::min(left, block.size() * sizeof(std::uint64_t));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        left -= n;
    }
}

// MEGABYTES of media in FOLDER/media: four large files with 80 % of the
// bytes, the rest in 200 KB files, named large<i> and small<i> with the
// extension; the same files for the same size.
inline std::vector<std::filesystem::path> WriteLargeProjectMedia(const std::filesystem::path& folder, int megabytes,
                                                                  const std::string& extension)
{
    std::mt19937_64 random(2026);
    std::vector<std::filesystem::path> media;
    const std::size_t total = static_cast<std::size_t>(megabytes) << 20;
    std::filesystem::create_directories(folder / "media");
    for (int i = 0; i < 4; ++i) {
        media.push_back(folder / "media" / ("large" + std::to_string(i) + extension));
        WriteRandomFile(media.back(), total / 5, random);
    }
    const std::size_t small = 200 * 1024;
    for (std::size_t i = 0; i * small < total / 5; ++i) {
        media.push_back(folder / "media" / ("small" + std::to_string(i) + extension));
        WriteRandomFile(media.back(), small, random);
    }
    return media;
}

} // namespace nocteva::bench
