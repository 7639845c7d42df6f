/*
 * Builds the diagnostic text line by line: version, system, processor, then one line per screen.
 * Values are read afresh on each call and nothing is cached. A missing processor name or an empty
 * screen list still yields a line, so the reader can tell "not found" from "not asked".
 */
#include "app/diagnostic_facts.h"

#include <exception>
#include <optional>
#include <string>

#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QSysInfo>

#include "region/region_geometry.h"

namespace app {
namespace {

// Qt's reference DPI: a logical DPI of 96 at a device pixel ratio of 1 is
// 100 % scaling. Windows' scaling shows in the ratio (Qt 6 scales by it), an
// X11 desktop's often in the logical DPI: the scaling is their product.
constexpr double REFERENCE_DPI = 96.0;
constexpr double PERCENT = 100.0;
constexpr std::size_t MIN_CPU_NAME_CHARS = 3;

QString system_line() {
    // The arg overload with several strings fills its places in one pass, so a percent sign inside
    // a system name is not taken for a place marker.
    return QStringLiteral("系统: %1（%2 %3，%4）")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QSysInfo::currentCpuArchitecture());
}

QString processor_line(
    const std::function<std::unique_ptr<platform::SystemInfo>()>& open_system_info) {
    if (!open_system_info) return QStringLiteral("CPU: 未知");
    // A throw while opening or reading turns into a line with its reason, so the other diagnostics
    // still come out.
    try {
        const std::unique_ptr<platform::SystemInfo> info = open_system_info();
        std::optional<std::string> name = info->processor_description();
        // A name of two characters or fewer counts as missing. The registry's answer then replaces
        // it even when that is empty, and the line shows the unknown text.
        if (!name || name->size() < MIN_CPU_NAME_CHARS) name = info->registry_processor_name();
        const QString shown =
            name ? QString::fromStdString(region::fold_white_space(*name)) : QStringLiteral("未知");
        return QStringLiteral("CPU: %1（%2 个逻辑处理器）")
            .arg(shown)
            .arg(info->logical_processor_count());
    } catch (const std::exception& failure) {
        return QStringLiteral("CPU: 读取失败（%1）").arg(QString::fromLocal8Bit(failure.what()));
    }
}

// "显示器 1（主）: DP-1 2560x1440，刷新率 144.0 Hz，缩放 125%（设备像素比 1.25，逻辑 DPI 120）"
QString screen_line(int number, const QScreen& screen, bool primary) {
    const QSize size = screen.size();
    const double dpi = screen.logicalDotsPerInch();
    // The percentage multiplies both factors: ratio 1.25 at 96 DPI gives 125, and so does ratio 1
    // at 120 DPI (120 / 96 * 100).
    return QStringLiteral(
               "显示器 %1%2: %3 %4x%5，刷新率 %6 Hz，缩放 %7%（设备像素比 %8，逻辑 DPI %9）")
        .arg(number)
        .arg(primary ? QStringLiteral("（主）") : QString())
        .arg(screen.name())
        .arg(size.width())
        .arg(size.height())
        .arg(screen.refreshRate(), 0, 'f', 1)
        .arg(qRound(screen.devicePixelRatio() * dpi / REFERENCE_DPI * PERCENT))
        .arg(screen.devicePixelRatio(), 0, 'f', 2)
        .arg(qRound(dpi));
}

}  // namespace

QString tool_version() {
    return QStringLiteral(METERLOCK_VERSION);
}

QStringList diagnostic_facts(
    const std::function<std::unique_ptr<platform::SystemInfo>()>& open_system_info) {
    QStringList lines;
    lines << QStringLiteral("版本: meterlock %1").arg(tool_version());
    lines << system_line();
    lines << processor_line(open_system_info);
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (screens.isEmpty()) lines << QStringLiteral("显示器: 未找到");
    // Numbers shown start at 1, in the order of Qt's list.
    for (int i = 0; i < screens.size(); ++i) {
        lines << screen_line(i + 1, *screens[i], screens[i] == primary);
    }
    return lines;
}

}  // namespace app
