#include "platform/key_guardian.h"

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/platform_error.h"

namespace platform {
namespace {

std::wstring to_wide(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int count =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), count);
    return wide;
}

std::wstring own_executable() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) throw PlatformError("cannot find the program's own file");
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

class PipeChannel final : public GuardianChannel {
  public:
    PipeChannel(HANDLE write_end, HANDLE guardian) : write_end_(write_end), guardian_(guardian) {}
    ~PipeChannel() override {
        CloseHandle(write_end_);
        WaitForSingleObject(guardian_, INFINITE);
        CloseHandle(guardian_);
    }
    PipeChannel(const PipeChannel&) = delete;
    PipeChannel& operator=(const PipeChannel&) = delete;

    void send_line(std::string_view line) override {
        std::string text(line);
        text += '\n';
        std::lock_guard lock(mutex_);
        std::size_t written = 0;
        while (written < text.size()) {
            DWORD n = 0;
            if (!WriteFile(write_end_, text.data() + written,
                           static_cast<DWORD>(text.size() - written), &n, nullptr) ||
                n == 0) {
                return;  // the guardian is gone
            }
            written += n;
        }
    }

  private:
    std::mutex mutex_;
    HANDLE write_end_;
    HANDLE guardian_;
};

}  // namespace

std::unique_ptr<GuardianChannel> start_key_guardian(const std::string& executable,
                                                    std::string_view flag) {
    const std::wstring path = executable.empty() ? own_executable() : to_wide(executable);
    SECURITY_ATTRIBUTES inherit{};
    inherit.nLength = sizeof(inherit);
    inherit.bInheritHandle = TRUE;
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
        throw PlatformError("cannot open the guardian's pipe");
    }
    // Only the read end goes to the guardian: the write end must close when
    // this program ends, so that the guardian sees the end of its input.
    SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = read_end;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring command = L"\"" + path + L"\" " + to_wide(std::string(flag));
    PROCESS_INFORMATION process{};
    // Its own process group and no console window of its own: a Ctrl+C in
    // the program's console does not end the guardian.
    const BOOL started = CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(read_end);
    if (!started) {
        const DWORD error = GetLastError();
        CloseHandle(write_end);
        throw PlatformError("cannot start the key guardian (error " + std::to_string(error) + ")");
    }
    CloseHandle(process.hThread);
    return std::make_unique<PipeChannel>(write_end, process.hProcess);
}

std::optional<std::string> read_guardian_line() {
    static std::string pending;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        if (const auto end = pending.find('\n'); end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        char buffer[256];
        DWORD n = 0;
        if (!ReadFile(input, buffer, sizeof(buffer), &n, nullptr) || n == 0) {
            return std::nullopt;  // the program has ended or closed the channel
        }
        pending.append(buffer, n);
    }
}

}  // namespace platform
