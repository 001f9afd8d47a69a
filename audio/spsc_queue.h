// A bounded single-producer single-consumer queue that never allocates after
// construction and never locks: one thread pushes, one other thread pops.
// Used between the frame loop and the audio callback.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace mk {

template <typename T>
class SpscQueue {
 public:
  // Capacity is rounded up to a power of two.
  explicit SpscQueue(size_t capacity) {
    size_t n = 2;
    while (n < capacity) n <<= 1;
    items_.resize(n);
    mask_ = n - 1;
  }

  // Producer side. False when the queue is full (nothing is written).
  bool push(const T& item) {
    size_t head = head_.load(std::memory_order_relaxed);
    size_t tail = tail_.load(std::memory_order_acquire);
    if (head - tail > mask_) return false;
    items_[head & mask_] = item;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  // Consumer side. False when the queue is empty.
  bool pop(T& item) {
    size_t tail = tail_.load(std::memory_order_relaxed);
    size_t head = head_.load(std::memory_order_acquire);
    if (tail == head) return false;
    item = items_[tail & mask_];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  size_t capacity() const { return mask_ + 1; }

 private:
  std::vector<T> items_;
  size_t mask_ = 0;
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace mk
