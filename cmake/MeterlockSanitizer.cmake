# METERLOCK_SANITIZER=thread builds everything with ThreadSanitizer. Such a build
# is a second build directory of its own (scripts/test builds the detection
# engine test there); the main build runs its binary as the ctest test labelled
# tsan when METERLOCK_TSAN_BUILD_DIR names that directory.
set(METERLOCK_SANITIZER "" CACHE STRING "Sanitizer for the whole build: empty or thread")
set(METERLOCK_TSAN_BUILD_DIR "" CACHE PATH "Build directory of the ThreadSanitizer build")

if(METERLOCK_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT METERLOCK_SANITIZER STREQUAL "")
    message(FATAL_ERROR "METERLOCK_SANITIZER: unknown sanitizer '${METERLOCK_SANITIZER}'")
endif()
