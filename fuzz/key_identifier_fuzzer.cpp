// KeyIdentifier handling on arbitrary text, as it comes from an edited settings
// file: split at the first dot, catalogue lookup, probe name and probe code.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_scratch.h"
#include "keys/key_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view identifier(reinterpret_cast<const char*>(data), size);

    const auto parts = keys::split_key_identifier(identifier);
    if (!parts) {
        fuzz::check(identifier.find('.') == std::string_view::npos);
        return 0;
    }
    fuzz::check(parts->area.find('.') == std::string::npos);
    fuzz::check(keys::make_key_identifier(parts->area, parts->key) == identifier);

    if (const keys::KeyInfo* info = keys::find_catalogue_key(parts->area, parts->key)) {
        fuzz::check(!info->name.empty() && !info->display.empty());
    }
    const std::string probe = keys::probe_name(parts->area, parts->key);
    if (const auto code = keys::probe_vk_code(probe)) {
        fuzz::check(keys::VK_CODES.at(probe) == *code);
    }
    return 0;
}
