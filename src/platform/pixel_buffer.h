#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

#include "platform/zeroed_block.h"

namespace zarvo {

// A picture's pixels, zero where nothing was written.  The block comes from
// AllocateZeroed, which hands large blocks out as fresh pages the system has
// already cleared instead of writing the zeros: a new 1280 x 960 surface then
// costs nothing until it is drawn on, where filling a vector wrote 5 MB up
// front (and calloc would clear it again when it reused a freed surface).
// Its own class rather than a vector with an allocator: the vector still
// walks every element to "construct" and "destroy" it, which the compiler
// only removes in builds without sanitizers.
class PixelBuffer {
 public:
  using value_type = std::uint32_t;
  using iterator = std::uint32_t*;
  using const_iterator = const std::uint32_t*;

  PixelBuffer() = default;
  explicit PixelBuffer(std::size_t count) : data_(Allocate(count)), size_(count) {}
  PixelBuffer(std::initializer_list<std::uint32_t> pixels) : PixelBuffer(pixels.size()) {
    std::copy(pixels.begin(), pixels.end(), data_);
  }
  PixelBuffer(const PixelBuffer& other) : PixelBuffer(other.size_) {
    if (size_ != 0) std::memcpy(data_, other.data_, size_ * sizeof(std::uint32_t));
  }
  PixelBuffer(PixelBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  PixelBuffer& operator=(PixelBuffer other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
  }
  ~PixelBuffer() { FreeZeroed(data_, size_ * sizeof(std::uint32_t)); }

  // Like a vector's: the pixels kept, the new ones zero.
  void resize(std::size_t count) {
    PixelBuffer bigger(count);
    if (std::min(count, size_) != 0) std::memcpy(bigger.data_, data_, std::min(count, size_) * sizeof(std::uint32_t));
    *this = std::move(bigger);
  }
  void clear() noexcept { *this = PixelBuffer(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint32_t* data() { return data_; }
  const std::uint32_t* data() const { return data_; }
  std::uint32_t& operator[](std::size_t i) { return data_[i]; }
  const std::uint32_t& operator[](std::size_t i) const { return data_[i]; }
  std::uint32_t* begin() { return data_; }
  std::uint32_t* end() { return data_ + size_; }
  const std::uint32_t* begin() const { return data_; }
  const std::uint32_t* end() const { return data_ + size_; }

  friend bool operator==(const PixelBuffer& a, const PixelBuffer& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  static std::uint32_t* Allocate(std::size_t count) {
    if (count == 0) return nullptr;
    if (count > SIZE_MAX / sizeof(std::uint32_t)) throw std::bad_alloc();
    void* p = AllocateZeroed(count * sizeof(std::uint32_t));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<std::uint32_t*>(p);
  }

  std::uint32_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace zarvo
