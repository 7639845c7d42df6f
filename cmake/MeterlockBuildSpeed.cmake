# How the trees are compiled, for build time: the program's own code is
# optimised for run time (the build type's flags); test code is compiled for
# build time, and the heavy third-party headers (Qt, OpenCV, JSON, GoogleTest)
# are parsed once per target group through precompiled headers instead of
# once per source file (they are three quarters of a test file's front-end
# time).
#
#   meterlock_precompile_library(TARGET QT|PLAIN)   the library's own header set
#   meterlock_reuse_precompiled(TARGET HOST)        TARGET takes HOST's header set
#   meterlock_test_build_options(TARGET LIBS...)    flags and shared header set
#                                                   of one test binary
option(METERLOCK_PRECOMPILED_HEADERS "Precompile the heavy third-party headers" ON)

set(METERLOCK_PCH_PLAIN
    <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <filesystem> <functional>
    <map> <memory> <mutex> <optional> <string> <string_view> <thread> <vector>
    <opencv2/core.hpp> <opencv2/imgproc.hpp> <nlohmann/json.hpp>)
set(METERLOCK_PCH_QT ${METERLOCK_PCH_PLAIN} <QtCore> <QtGui> <QtWidgets>)

function(meterlock_precompile_library target kind)
    if(NOT METERLOCK_PRECOMPILED_HEADERS)
        return()
    endif()
    target_precompile_headers(${target} PRIVATE ${METERLOCK_PCH_${kind}})
endfunction()

function(meterlock_reuse_precompiled target host)
    if(NOT METERLOCK_PRECOMPILED_HEADERS)
        return()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# Test code: line tables are enough for a failure's stack trace, and -O1 is
# what the sanitizers are meant to run at; the code under test keeps the
# build type's flags in its own libraries.
set(METERLOCK_TEST_COMPILE_OPTIONS)
if(NOT MSVC)
    set(METERLOCK_TEST_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-O1 -g1>)
endif()

# Two shared header sets for the test binaries (one compiled header each,
# reused by every test of its kind): tests with Qt and tests without. Made by
# meterlock_add_test_pch_hosts() once the test dependencies are found.
set(METERLOCK_TEST_PCH_ENABLED OFF)
macro(meterlock_add_test_pch_hosts)
    if(METERLOCK_PRECOMPILED_HEADERS AND NOT CMAKE_CROSSCOMPILING AND NOT METERLOCK_PLATFORM_ONLY)
        set(METERLOCK_TEST_PCH_ENABLED ON)
        set(pch_source ${CMAKE_BINARY_DIR}/meterlock_test_pch.cpp)
        file(WRITE ${pch_source} "// Holds the tests' precompiled headers.\n")
        foreach(kind plain qt)
            add_library(meterlock_test_pch_${kind} OBJECT ${pch_source})
            target_link_libraries(meterlock_test_pch_${kind} PRIVATE GTest::gtest
                                  nlohmann_json::nlohmann_json)
            target_include_directories(meterlock_test_pch_${kind} SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
            target_compile_options(meterlock_test_pch_${kind} PRIVATE ${METERLOCK_TEST_COMPILE_OPTIONS})
        endforeach()
        target_precompile_headers(meterlock_test_pch_plain PRIVATE ${METERLOCK_PCH_PLAIN} <gtest/gtest.h>)
        # Not QtTest: its headers test macros that Qt defines per test folder
        # (QT_TESTCASE_BUILDDIR), which would make the header set unusable.
        target_link_libraries(meterlock_test_pch_qt PRIVATE Qt6::Widgets)
        target_precompile_headers(meterlock_test_pch_qt PRIVATE ${METERLOCK_PCH_QT} <gtest/gtest.h>)
    endif()
endmacro()

function(meterlock_test_build_options target)
    target_compile_options(${target} PRIVATE ${METERLOCK_TEST_COMPILE_OPTIONS})
    if(NOT METERLOCK_TEST_PCH_ENABLED)
        return()
    endif()
    set(kind plain)
    foreach(lib ${ARGN})
        if(lib MATCHES "^(ui|keys_qt|region_qt|app|qt_test_main|template_scaler_window)$" OR lib MATCHES "^Qt6::")
            set(kind qt)
        endif()
    endforeach()
    # The headers must also be found where a compiled header cannot be used.
    target_include_directories(${target} SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
    target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json)
    if(kind STREQUAL "qt")
        target_link_libraries(${target} PRIVATE Qt6::Widgets)
    endif()
    target_precompile_headers(${target} REUSE_FROM meterlock_test_pch_${kind})
endfunction()
