#pragma once
// Four neighbouring cells of a grid line computed together: element-wise
// single-precision operations on a four-float vector give each element
// exactly the result of the same scalar operation, so a loop body written once
// as a template over float and Lanes4 computes the same values either way.
#include <cstdint>
#include <cstring>

namespace zephlo {

typedef float Lanes4 __attribute__((vector_size(4 * sizeof(float))));

template <typename T>
inline T lanes_load(const float* p);

template <>
inline float lanes_load<float>(const float* p) {
    return *p;
}

template <>
inline Lanes4 lanes_load<Lanes4>(const float* p) {
    Lanes4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// An int32_t mask (0 or 1) as float, element by element.
template <typename T>
inline T lanes_mask(const int32_t* p);

template <>
inline float lanes_mask<float>(const int32_t* p) {
    return static_cast<float>(*p);
}

template <>
inline Lanes4 lanes_mask<Lanes4>(const int32_t* p) {
    typedef int32_t Bits4 __attribute__((vector_size(4 * sizeof(int32_t))));
    Bits4 b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_convertvector(b, Lanes4);
}

inline void lanes_store(float* p, float v) { *p = v; }
inline void lanes_store(float* p, Lanes4 v) { std::memcpy(p, &v, sizeof v); }

// |x|: the sign bit cleared, as std::fabs does.
inline float lanes_abs(float x) { return __builtin_fabsf(x); }
inline Lanes4 lanes_abs(Lanes4 x) {
    typedef int32_t Bits4 __attribute__((vector_size(4 * sizeof(int32_t))));
    Bits4 b;
    std::memcpy(&b, &x, sizeof b);
    b &= 0x7fffffff;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

}  // namespace zephlo
