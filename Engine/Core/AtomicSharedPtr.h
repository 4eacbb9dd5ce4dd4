#pragma once
// AtomicSharedPtr<T>: std::atomic<std::shared_ptr<T>> where the standard library has it, otherwise
// SharedPtrCell<T>, the same operations (load, store, exchange, compare-exchange) on the shared_ptr
// atomic free functions, which every C++11 library has. Only what Event's lock-free listener lists use.
#include <atomic>
#include <memory>
#include <version>

namespace Engine {

template <typename T> class SharedPtrCell {
public:
    SharedPtrCell() noexcept = default;
    SharedPtrCell(std::shared_ptr<T> value) noexcept : _value(std::move(value)) {}
    SharedPtrCell(const SharedPtrCell&) = delete;
    SharedPtrCell& operator=(const SharedPtrCell&) = delete;

// The free functions are deprecated in C++20 in favour of the specialisation this stands in for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    std::shared_ptr<T> load(std::memory_order order = std::memory_order_seq_cst) const {
        return std::atomic_load_explicit(&_value, order);
    }
    void store(std::shared_ptr<T> value, std::memory_order order = std::memory_order_seq_cst) {
        std::atomic_store_explicit(&_value, std::move(value), order);
    }
    std::shared_ptr<T> exchange(std::shared_ptr<T> value,
                                std::memory_order order = std::memory_order_seq_cst) {
        return std::atomic_exchange_explicit(&_value, std::move(value), order);
    }
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired,
                               std::memory_order success, std::memory_order failure) {
        return std::atomic_compare_exchange_weak_explicit(&_value, &expected, std::move(desired), success,
                                                          failure);
    }
#pragma GCC diagnostic pop

private:
    std::shared_ptr<T> _value;
};

#if defined(__cpp_lib_atomic_shared_ptr)
template <typename T> using AtomicSharedPtr = std::atomic<std::shared_ptr<T>>;
#else
template <typename T> using AtomicSharedPtr = SharedPtrCell<T>;
#endif

} // namespace Engine
