#include "screen_layout.h"

#include <X11/extensions/Xrandr.h>

#include <memory>

namespace test_support {
namespace {

constexpr int MONITOR_WIDTH_MM = 510;
constexpr int MONITOR_HEIGHT_MM = 290;

}  // namespace

bool split_screen_primary_right(Display* display, int width, int height) {
    const Window root = DefaultRootWindow(display);
    std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> resources(
        XRRGetScreenResources(display, root), XRRFreeScreenResources);
    if (!resources || resources->noutput <= 0) {
        return false;
    }
    struct Layout {
        const char* name;
        int root_x;
        bool primary;
        int outputs;
    };
    for (const Layout layout : {Layout{"LEFT", 0, false, 1}, Layout{"RIGHT", width, true, 0}}) {
        XRRMonitorInfo* monitor = XRRAllocateMonitor(display, layout.outputs);
        monitor->name = XInternAtom(display, layout.name, False);
        monitor->x = layout.root_x;
        monitor->y = 0;
        monitor->width = width;
        monitor->height = height;
        monitor->mwidth = MONITOR_WIDTH_MM;
        monitor->mheight = MONITOR_HEIGHT_MM;
        monitor->primary = layout.primary ? True : False;
        if (layout.outputs > 0) monitor->outputs[0] = resources->outputs[0];
        XRRSetMonitor(display, root, monitor);
        XRRFreeMonitors(monitor);
    }
    XSync(display, False);
    return true;
}

}  // namespace test_support
