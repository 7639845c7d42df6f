#include "platform/foreground.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {
namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept {
        if (handle != nullptr) CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// The mandatory integrity level of a token (the RID of its label: 0x2000
// medium, 0x3000 high, 0x4000 system).
std::optional<DWORD> integrity_level(HANDLE token) {
    DWORD size = 0;
    GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
    if (size == 0) return std::nullopt;
    std::vector<unsigned char> buffer(size);
    if (GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size) == 0) {
        return std::nullopt;
    }
    const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
    const PSID sid = label->Label.Sid;
    const UCHAR count = *GetSidSubAuthorityCount(sid);
    if (count == 0) return std::nullopt;
    return *GetSidSubAuthority(sid, count - 1U);
}

std::optional<TOKEN_ELEVATION_TYPE> elevation_type(HANDLE token) {
    TOKEN_ELEVATION_TYPE type{};
    DWORD size = 0;
    if (GetTokenInformation(token, TokenElevationType, &type, sizeof(type), &size) == 0) {
        return std::nullopt;
    }
    return type;
}

struct TokenRank {
    std::optional<DWORD> integrity_level;
    std::optional<TOKEN_ELEVATION_TYPE> elevation;
};

TokenRank rank_of(HANDLE token) {
    return {integrity_level(token), elevation_type(token)};
}

// A higher integrity level; or, where the levels tell nothing apart (Wine
// labels every token high), the full administrator token against our limited
// one of the same user.
bool ranks_higher(const TokenRank& theirs, const TokenRank& own) {
    if (theirs.integrity_level && own.integrity_level &&
        *theirs.integrity_level != *own.integrity_level) {
        return *theirs.integrity_level > *own.integrity_level;
    }
    return own.elevation == TokenElevationTypeLimited && theirs.elevation == TokenElevationTypeFull;
}

std::optional<TokenRank> own_rank() {
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) return std::nullopt;
    const Handle owned(token);
    return rank_of(token);
}

// What the process behind one foreground window was found to be. A game's
// process is opened once per change of the foreground, not on every check:
// anti-cheat drivers log every handle opened on the game.
struct CachedAnswer {
    HWND window = nullptr;
    DWORD process_id = 0;
    ForegroundAccess access = ForegroundAccess::Reachable;
};

ForegroundAccess ask_system(DWORD process_id) {
    static const std::optional<TokenRank> own = own_rank();
    if (!own) return ForegroundAccess::Reachable;

    // Only a compared integrity level tells: a process that refuses to be
    // opened, or whose token cannot be read, may be protected by an anti-cheat
    // driver as well as elevated, and running this tool as administrator would
    // not help with the former. Unknown counts as reachable.
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process) return ForegroundAccess::Reachable;
    HANDLE token = nullptr;
    if (OpenProcessToken(process.get(), TOKEN_QUERY, &token) == 0) {
        return ForegroundAccess::Reachable;
    }
    const Handle owned_token(token);
    return ranks_higher(rank_of(token), *own) ? ForegroundAccess::Elevated
                                              : ForegroundAccess::Reachable;
}

}  // namespace

ForegroundAccess foreground_access() {
    const HWND window = GetForegroundWindow();
    if (window == nullptr) return ForegroundAccess::Reachable;
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    if (process_id == 0 || process_id == GetCurrentProcessId()) return ForegroundAccess::Reachable;
    // The window and the id together: an id reused by a later process comes
    // with other windows.
    static std::mutex mutex;
    static CachedAnswer cached;
    const std::lock_guard lock(mutex);
    if (cached.window != window || cached.process_id != process_id) {
        cached = {window, process_id, ask_system(process_id)};
    }
    return cached.access;
}

}  // namespace platform
