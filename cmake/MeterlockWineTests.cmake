# The win32 label: builds the platform layer and its tests for Windows with
# mingw-w64 (an external project in build/win32, cmake/mingw-w64.cmake) and
# runs them under Wine, serially, in one Wine session per test run: its own
# Xvfb and a fresh WINEPREFIX under the build directory, set up by the first
# win32 test and torn down by the last (tests/platform/win32/wine_session.sh).
# Left out, with a note, when the cross compiler, Wine or Xvfb is missing.
find_program(METERLOCK_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(METERLOCK_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine)
find_program(METERLOCK_WINESERVER NAMES wineserver PATHS /usr/lib/wine /usr/lib64/wine)
find_program(METERLOCK_XVFB Xvfb)
if(NOT METERLOCK_MINGW_CXX OR NOT METERLOCK_WINE64 OR NOT METERLOCK_WINESERVER OR NOT METERLOCK_XVFB)
    message(STATUS "win32 tests left out: mingw-w64 (posix), wine64 or Xvfb not found")
    return()
endif()

include(ExternalProject)
# The cross builds share the compiler cache of this build, if it uses one.
set(launcher_arg)
if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(launcher_arg -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
# The Windows executables are stripped for the zip and the tests are run, not
# debugged, under Wine: the cross builds keep the optimisation of the build
# type but make no debug information, which costs most of their compile time.
set(cross_flags_arg)
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    set(cross_flags_arg "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")
endif()
include(MeterlockWindowsBuild)
set(win32_build_dir ${CMAKE_BINARY_DIR}/win32)
set(win32_tests_dir ${win32_build_dir}/tests)
ExternalProject_Add(platform_win32
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${win32_build_dir}
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake
        -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DMETERLOCK_UNITY_BUILD=${METERLOCK_UNITY_BUILD}
        ${cross_flags_arg}
        -DMETERLOCK_PLATFORM_ONLY=ON
        -DMETERLOCK_BUILD_BENCH=OFF
        ${launcher_arg}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)

# The session's own start and stop (the fixture wine_session); every test that
# runs in it says WINE or WINE_SESSION (meterlock_add_test).
set(session_env METERLOCK_WINE64=${METERLOCK_WINE64} METERLOCK_WINESERVER=${METERLOCK_WINESERVER})
meterlock_add_test(NAME win32.session.start LABEL win32 TIMEOUT 300
    FIXTURES_SETUP wine_session ENV ${session_env}
    COMMAND ${METERLOCK_WINE_SESSION_SCRIPT} start ${METERLOCK_WINE_SESSION_DIR}
        ${win32_tests_dir}/wine_session_keeper.exe)
meterlock_add_test(NAME win32.session.stop LABEL win32 TIMEOUT 120
    FIXTURES_CLEANUP wine_session ENV ${session_env}
    COMMAND ${METERLOCK_WINE_SESSION_SCRIPT} stop ${METERLOCK_WINE_SESSION_DIR})

meterlock_add_test(NAME win32.platform_unit LABEL win32 WINE ${win32_tests_dir}/platform_unit_test.exe)
meterlock_add_test(NAME win32.ConsoleOutput LABEL win32
    WINE ${win32_tests_dir}/platform_console_win32_test.exe)
meterlock_add_test(NAME win32.ForegroundAccess LABEL win32
    WINE ${win32_tests_dir}/platform_foreground_win32_test.exe)
meterlock_add_test(NAME win32.PowerThrottling LABEL win32
    WINE ${win32_tests_dir}/platform_power_throttling_win32_test.exe)
foreach(suite ScreenChanges ScreenGrabberTest KeyboardTest Monitors SystemInfo)
    meterlock_add_test(NAME win32.${suite} LABEL win32
        WINE ${win32_tests_dir}/platform_win32_test.exe --gtest_filter=${suite}.*)
endforeach()
