#pragma once
// A worker's result waiting for the window: at most one value, replaced by a newer one, taken
// out on the window's thread. The mutex is held only for the swap.
#include <mutex>
#include <optional>
#include <utility>

namespace vl {

template <typename T>
class ResultSlot {
public:
    // Puts a value in, dropping one that was never taken.
    void store(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    // Takes the value out and leaves the slot empty.
    std::optional<T> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(value_, std::nullopt);
    }

private:
    std::mutex mutex_;
    std::optional<T> value_;
};

}  // namespace vl
