#pragma once
// Storage for the model's grid arrays, addressed with 1-based indices so that
// code reads like the formulas. Every 3-D array of one run has the same
// extents (ni x nj x nk, i fastest, then j, then k), whatever its staggering,
// so one (i, j, k) is at the same offset in every array.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zephlo {

template <typename T>
class Array1 {
public:
    void allocate(int n, T value = T()) { n_ = n; data_.assign(static_cast<size_t>(n) + 1, value); }
    T& operator()(int i) { assert(i >= 0 && i <= n_); return data_[i]; }
    const T& operator()(int i) const { assert(i >= 0 && i <= n_); return data_[i]; }
    int size() const { return n_; }
    T* data() { return data_.data() + 1; }  // element 1
    const T* data() const { return data_.data() + 1; }
    void fill(T value) { for (auto& x : data_) x = value; }

private:
    int n_ = 0;
    std::vector<T> data_;  // index 0 unused (kept so 1-based access needs no offset)
};

template <typename T>
class Array2 {
public:
    void allocate(int n1, int n2, T value = T()) {
        n1_ = n1; n2_ = n2;
        data_.assign(static_cast<size_t>(n1) * n2, value);
    }
    T& operator()(int i, int j) {
        assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_);
        return data_[static_cast<size_t>(i - 1) + static_cast<size_t>(n1_) * (j - 1)];
    }
    const T& operator()(int i, int j) const {
        assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_);
        return data_[static_cast<size_t>(i - 1) + static_cast<size_t>(n1_) * (j - 1)];
    }
    int n1() const { return n1_; }
    int n2() const { return n2_; }
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    void fill(T value) { for (auto& x : data_) x = value; }

private:
    int n1_ = 0, n2_ = 0;
    std::vector<T> data_;
};

template <typename T>
class Array3 {
public:
    void allocate(int n1, int n2, int n3, T value = T()) {
        n1_ = n1; n2_ = n2; n3_ = n3;
        data_.assign(static_cast<size_t>(n1) * n2 * n3, value);
    }
    T& operator()(int i, int j, int k) {
        assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_ && k >= 1 && k <= n3_);
        return data_[index(i, j, k)];
    }
    const T& operator()(int i, int j, int k) const {
        assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_ && k >= 1 && k <= n3_);
        return data_[index(i, j, k)];
    }
    size_t index(int i, int j, int k) const {
        return static_cast<size_t>(i - 1) +
               static_cast<size_t>(n1_) * (static_cast<size_t>(j - 1) + static_cast<size_t>(n2_) * (k - 1));
    }
    int n1() const { return n1_; }
    int n2() const { return n2_; }
    int n3() const { return n3_; }
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    void fill(T value) { for (auto& x : data_) x = value; }
    void swap(Array3& other) { std::swap(n1_, other.n1_); std::swap(n2_, other.n2_); std::swap(n3_, other.n3_); data_.swap(other.data_); }

private:
    int n1_ = 0, n2_ = 0, n3_ = 0;
    std::vector<T> data_;
};

using Real1 = Array1<float>;
using Real2 = Array2<float>;
using Real3 = Array3<float>;
using Int2 = Array2<int32_t>;
using Int3 = Array3<int32_t>;

}  // namespace zephlo
