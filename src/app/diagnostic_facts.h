#pragma once

#include <functional>
#include <memory>

#include <QStringList>

#include "platform/system_info.h"

namespace app {

// The tool's version (CMake's project version), "0.1".
QString tool_version();

// What the copied diagnostics say of the PC besides the figures: the tool's
// version, the system, the processor and each monitor with its refresh rate
// and scaling (Qt's screens), one line each, "标题: 内容". Read at the time of
// the call; nothing leaves the PC. GUI thread.
QStringList diagnostic_facts(
    const std::function<std::unique_ptr<platform::SystemInfo>()>& open_system_info);

}  // namespace app
