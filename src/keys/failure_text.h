#pragma once

#include <exception>
#include <string>

namespace keys {

// The description of a caught failure, for the {e} of a console line.
inline std::string failure_text(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace keys
