#pragma once

// The matcher keeps buffers per thread (prepared templates, integral images,
// spectra). They are made on a thread's first search and kept for the next;
// nothing of them lives in a thread_local object with a destructor: on MinGW
// those destructors may run after the thread's TLS block is gone and fault
// when the program ends. A thread that searched frees its buffers with
// release_thread_buffers() before it ends; what a thread never freed is freed
// when the program ends.

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace matching {

// Frees the calling thread's buffers; its next search makes new ones.
void release_thread_buffers();

namespace detail {

// Each stage frees its own kind of buffer (release_thread_buffers calls them).
void release_search_scratch();
void release_block_scratch();
void release_fourier_storage();

// One T per thread, made on the thread's first use. The thread's slot is a
// plain pointer; the objects belong to one list per T, which frees what is
// left when the program ends.
template <typename T>
class PerThread {
  public:
    static T& local() {
        T*& slot = this_thread_slot();
        if (slot == nullptr) slot = owners().add();
        return *slot;
    }

    static void release() {
        T*& slot = this_thread_slot();
        if (slot == nullptr) return;
        owners().remove(slot);
        slot = nullptr;
    }

  private:
    class Owners {
      public:
        T* add() {
            auto made = std::make_unique<T>();
            T* const raw = made.get();
            const std::lock_guard lock(mutex_);
            all_.push_back(std::move(made));
            return raw;
        }
        void remove(T* item) {
            std::unique_ptr<T> freed;  // freed outside the lock
            const std::lock_guard lock(mutex_);
            const auto found = std::find_if(all_.begin(), all_.end(), [item](const auto& owned) {
                return owned.get() == item;
            });
            if (found == all_.end()) return;
            freed = std::move(*found);
            all_.erase(found);
        }

      private:
        std::mutex mutex_;
        std::vector<std::unique_ptr<T>> all_;
    };

    static Owners& owners() {
        static Owners list;
        return list;
    }

    static T*& this_thread_slot() {
        thread_local T* slot = nullptr;
        return slot;
    }
};

}  // namespace detail
}  // namespace matching
