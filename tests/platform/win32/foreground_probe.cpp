// Reports platform::foreground_access() through its exit code (0 reachable,
// 1 elevated), for the foreground test to run at another integrity level.
#include "platform/foreground.h"

int main() {
    return platform::foreground_access() == platform::ForegroundAccess::Elevated ? 1 : 0;
}
