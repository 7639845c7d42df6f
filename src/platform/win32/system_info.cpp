/*
 * Answers questions about the processor: how many logical processors are active, and what its name
 * is. Both name queries go through read_processor_name, which reads the registry afresh on each
 * call and converts the text to UTF-8. A failed read yields nullopt, not an exception.
 */
#include "platform/system_info.h"

#include <windows.h>

#include <string>

namespace platform {
namespace {

constexpr const wchar_t* PROCESSOR_KEY = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr const wchar_t* PROCESSOR_NAME_VALUE = L"ProcessorNameString";

std::optional<std::string> to_utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    // The first call, given no buffer, only returns the UTF-8 size, so the string can be allocated
    // to fit.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::nullopt;
    std::string result(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        bytes, nullptr, nullptr);
    return result;
}

std::optional<std::string> read_processor_name() {
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, PROCESSOR_KEY, PROCESSOR_NAME_VALUE, RRF_RT_REG_SZ,
                     nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The size is in bytes and counts the terminator: a three-letter name gives 8 bytes, hence 4
    // wide characters, and the terminator is trimmed off below.
    std::wstring value(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_LOCAL_MACHINE, PROCESSOR_KEY, PROCESSOR_NAME_VALUE, RRF_RT_REG_SZ,
                     nullptr, value.data(), &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.resize(bytes / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return to_utf8(value);
}

// Windows reports the processor's marketing name in the registry; that is
// both the description and the registry fallback.
class Win32SystemInfo final : public SystemInfo {
  public:
    int logical_processor_count() override {
        const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
        // The call returns 0 on failure; callers still get at least 1.
        return count == 0 ? 1 : static_cast<int>(count);
    }

    std::optional<std::string> processor_description() override { return read_processor_name(); }

    std::optional<std::string> registry_processor_name() override { return read_processor_name(); }
};

}  // namespace

std::unique_ptr<SystemInfo> open_system_info() {
    return std::make_unique<Win32SystemInfo>();
}

}  // namespace platform
