# nlohmann::json. The Windows cross build finds no package for the target (its
# search is confined to the mingw-w64 sysroot and the SDK), so it uses the
# host's header-only copy, staged alone into the build tree so that no other
# host header comes into reach.
find_package(nlohmann_json 3 QUIET)
if(nlohmann_json_FOUND)
    return()
endif()
if(NOT CMAKE_CROSSCOMPILING)
    find_package(nlohmann_json 3 REQUIRED)
endif()
set(METERLOCK_HOST_JSON_DIR /usr/include/nlohmann CACHE PATH "Host nlohmann-json headers")
if(NOT EXISTS ${METERLOCK_HOST_JSON_DIR}/json.hpp)
    message(FATAL_ERROR "nlohmann/json.hpp not found in ${METERLOCK_HOST_JSON_DIR}")
endif()
file(COPY ${METERLOCK_HOST_JSON_DIR} DESTINATION ${CMAKE_BINARY_DIR}/host-json/include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/host-json/include)
