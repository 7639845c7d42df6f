#include "detection/run/region_reading.h"

#include "detection/number_text.h"

namespace detection {

platform::DesktopRect read_region(const settings::RegionTexts& texts) {
    return {parse_int(texts.x), parse_int(texts.y), parse_int(texts.width),
            parse_int(texts.height)};
}

}  // namespace detection
