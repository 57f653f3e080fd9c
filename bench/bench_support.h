#pragma once
// What the benchmarks share: wall-clock time and the checksum of fields and
// files with which results of two builds are compared.
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "model/field.h"

namespace zephlo::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// FNV-1a over `n` bytes, continuing from `h`.
inline constexpr uint64_t kFnvStart = 1469598103934665603ull;
inline uint64_t fnv(uint64_t h, const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t m = 0; m < n; ++m) h = (h ^ b[m]) * 1099511628211ull;
    return h;
}

// Every value of a grid array, continuing from `h`.
template <typename T>
uint64_t fnv(uint64_t h, const Array3<T>& a) {
    return fnv(h, a.data(), sizeof(T) * static_cast<size_t>(a.n1()) * a.n2() * a.n3());
}
template <typename T>
uint64_t fnv(uint64_t h, const Array2<T>& a) {
    return fnv(h, a.data(), sizeof(T) * static_cast<size_t>(a.n1()) * a.n2());
}

}  // namespace zephlo::bench
