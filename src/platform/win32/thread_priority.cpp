#include "platform/thread_priority.h"

#include <windows.h>

namespace platform {
namespace {

using JoinTask = HANDLE(WINAPI*)(LPCWSTR task_name, LPDWORD task_index);
using LeaveTask = BOOL(WINAPI*)(HANDLE task);

// The multimedia class scheduler's registration of this thread, given back
// when the thread ends.
class MultimediaTask {
  public:
    bool join() {
        if (task_ != nullptr) return true;
        HMODULE avrt = LoadLibraryW(L"avrt.dll");
        if (avrt == nullptr) return false;
        const auto join_task =
            reinterpret_cast<JoinTask>(GetProcAddress(avrt, "AvSetMmThreadCharacteristicsW"));
        leave_ =
            reinterpret_cast<LeaveTask>(GetProcAddress(avrt, "AvRevertMmThreadCharacteristics"));
        if (join_task == nullptr || leave_ == nullptr) return false;
        DWORD task_index = 0;
        task_ = join_task(L"Games", &task_index);
        return task_ != nullptr;
    }
    ~MultimediaTask() {
        if (task_ != nullptr && leave_ != nullptr) leave_(task_);
    }

  private:
    HANDLE task_ = nullptr;
    LeaveTask leave_ = nullptr;
};

}  // namespace

void set_current_thread_role(ThreadRole role) {
    switch (role) {
        case ThreadRole::FramePath: {
            thread_local MultimediaTask task;
            if (!task.join()) SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
            return;
        }
        case ThreadRole::KeyHook:
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
            return;
        case ThreadRole::Interface:
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
            return;
    }
}

}  // namespace platform
