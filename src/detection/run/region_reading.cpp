#include "detection/run/region_reading.h"

#include "detection/required_number.h"

namespace detection {

platform::DesktopRect read_region(const settings::RegionTexts& texts) {
    return {required_int(texts.x), required_int(texts.y), required_int(texts.width),
            required_int(texts.height)};
}

}  // namespace detection
