#include "tools/template_scaler/screen_resolution.h"

#include <exception>
#include <string>

#include "tools/template_scaler/console_line.h"

namespace template_scaler {

PixelSize get_screen_resolution(const std::function<PixelSize()>& lookup) {
    try {
        return lookup();
    } catch (const std::exception& e) {
        print_line(std::string("获取屏幕分辨率出错: ") + e.what());
        return {REFERENCE_SCREEN_WIDTH_PX, REFERENCE_SCREEN_HEIGHT_PX};
    }
}

}  // namespace template_scaler
