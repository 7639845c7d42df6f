# Instruments every target of this build tree with the sanitizer named by
# METERLOCK_SANITIZER (empty: none). Include before any target is defined.
#   address  AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer;
#            an undefined-behaviour finding fails the process like a memory error.
#   thread   ThreadSanitizer.
# Such a build is a second build directory of its own (scripts/test and
# scripts/build-sanitized make them); the main build runs their tests as part
# of its ctest run: the ThreadSanitizer engine test when METERLOCK_TSAN_BUILD_DIR
# names its directory, the AddressSanitizer labels through tests/asan.
#
# METERLOCK_SANITIZER_TEST_LIBS is linked into every test binary of an
# instrumented tree (see meterlock_add_test): the sanitizer's runtime options.
set(METERLOCK_SANITIZER "" CACHE STRING "Instrument every target: empty, address or thread")
set(METERLOCK_TSAN_BUILD_DIR "" CACHE PATH "Build directory of the ThreadSanitizer build")
set(METERLOCK_SANITIZER_TEST_LIBS)
if(NOT METERLOCK_SANITIZER)
    return()
endif()
if(MSVC)
    message(FATAL_ERROR "METERLOCK_SANITIZER is supported with GCC and Clang only")
endif()

# The instrumented trees run tests only: -O1 is the level the sanitizers are
# made for, and line tables are all their reports need.
add_compile_options(-O1 -g1)
if(METERLOCK_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    add_library(meterlock_asan_defaults OBJECT ${PROJECT_SOURCE_DIR}/tests/asan/sanitizer_defaults.cpp)
    set(METERLOCK_SANITIZER_TEST_LIBS meterlock_asan_defaults)
elseif(METERLOCK_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
else()
    message(FATAL_ERROR "Unknown METERLOCK_SANITIZER '${METERLOCK_SANITIZER}' (expected: address or thread)")
endif()
message(STATUS "Sanitizer: ${METERLOCK_SANITIZER}")
