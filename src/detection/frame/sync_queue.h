#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>

namespace detection {

// A thread-safe FIFO queue with an optional capacity, for the frame and result
// queues of a run. Producers never wait; consumers wait with a bound so that
// they look at their stop signal regularly, and a stopping run ends every wait
// at once (wake_all).
template <typename T>
class SyncQueue {
  public:
    static constexpr std::size_t UNBOUNDED = std::numeric_limits<std::size_t>::max();

    explicit SyncQueue(std::size_t capacity = UNBOUNDED) : capacity_(capacity) {}
    SyncQueue(const SyncQueue&) = delete;
    SyncQueue& operator=(const SyncQueue&) = delete;
    SyncQueue(SyncQueue&&) = delete;
    SyncQueue& operator=(SyncQueue&&) = delete;
    ~SyncQueue() = default;

    // Puts the item unless the queue is full; false when it is.
    bool try_put(T item) {
        {
            const std::lock_guard lock(mutex_);
            if (items_.size() >= capacity_) return false;
            items_.push_back(std::move(item));
        }
        not_empty_.notify_one();
        return true;
    }

    // Puts the item without waiting; a full queue first discards its oldest
    // item. Both happen under one lock, so the queue never exceeds its capacity
    // and a consumer that was quicker simply leaves room. Returns the number of
    // items discarded (0 or 1).
    std::size_t put_dropping_oldest(T item) {
        std::size_t discarded = 0;
        {
            const std::lock_guard lock(mutex_);
            if (items_.size() >= capacity_) {
                items_.pop_front();
                discarded = 1;
            }
            items_.push_back(std::move(item));
        }
        not_empty_.notify_one();
        return discarded;
    }

    // The oldest item, waiting at most the timeout; nothing when none came.
    template <typename Rep, typename Period>
    std::optional<T> get_for(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(mutex_);
        if (!wait_for_item(lock, timeout)) return std::nullopt;
        std::optional<T> item(std::move(items_.front()));
        items_.pop_front();
        return item;
    }

    // The newest item, waiting at most the timeout; the older items are
    // discarded. Nothing when none came.
    template <typename Rep, typename Period>
    std::optional<T> get_newest_for(std::chrono::duration<Rep, Period> timeout) {
        std::deque<T> stale;
        std::optional<T> item;
        {
            std::unique_lock lock(mutex_);
            if (!wait_for_item(lock, timeout)) return std::nullopt;
            item.emplace(std::move(items_.back()));
            items_.pop_back();
            stale.swap(items_);
        }
        return item;  // stale frames are freed outside the lock
    }

    // Waits at most the timeout until a consumer waits for an item that the
    // queue does not hold yet: a consumer is idle and nothing is queued for it.
    // A producer that calls this before making each item makes it just in time
    // (the capture thread grabs as soon as a worker is free). True when there
    // is such demand.
    template <typename Rep, typename Period>
    bool wait_for_demand(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(mutex_);
        return demand_.wait_for(lock, timeout, [this] {
            return woken_ || waiting_consumers_ > items_.size();
        }) && !woken_;
    }

    // Ends every wait on the queue now and later at once: a consumer gets the
    // items still queued, then nothing; a producer's wait for demand returns
    // false. For a run that stops.
    void wake_all() {
        {
            const std::lock_guard lock(mutex_);
            woken_ = true;
        }
        not_empty_.notify_all();
        demand_.notify_all();
    }

    // Removes every item; returns how many there were.
    std::size_t clear() {
        std::deque<T> removed;
        {
            const std::lock_guard lock(mutex_);
            removed.swap(items_);
        }
        return removed.size();  // items are freed outside the lock
    }

    std::size_t size() const {
        const std::lock_guard lock(mutex_);
        return items_.size();
    }

    std::size_t capacity() const noexcept { return capacity_; }

  private:
    // A consumer's wait for an item, counted while it lasts (see wait_for_demand).
    template <typename Rep, typename Period>
    bool wait_for_item(std::unique_lock<std::mutex>& lock,
                       std::chrono::duration<Rep, Period> timeout) {
        if (!items_.empty()) return true;
        if (woken_) return false;
        ++waiting_consumers_;
        demand_.notify_all();
        not_empty_.wait_for(lock, timeout, [this] { return woken_ || !items_.empty(); });
        --waiting_consumers_;
        return !items_.empty();
    }

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable not_empty_;
    std::condition_variable demand_;
    std::size_t waiting_consumers_ = 0;
    bool woken_ = false;
    std::deque<T> items_;
};

}  // namespace detection
