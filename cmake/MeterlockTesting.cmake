# meterlock_add_test(NAME <name> LABEL <label> SOURCES <files...> LIBS <targets...> [OWN_MAIN])
#
# Builds one GoogleTest binary into build/tests and registers its cases with
# CTest under the given label (unit, gui, x11, win32, e2e). Tests of the gui
# label run with Qt's offscreen platform. Every test binary is also a dependency
# of the target tests_<label>, so one label's binaries can be built alone.
# In the mingw-w64 cross build the Win32 executables are only built here; the
# Linux build registers and runs them under Wine (MeterlockWineTests).
include(GoogleTest)
if(CMAKE_CROSSCOMPILING AND WIN32)
    # No GoogleTest package exists for the target: build Debian's sources.
    set(METERLOCK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${METERLOCK_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
    find_package(GTest REQUIRED)
endif()

function(meterlock_add_test)
    cmake_parse_arguments(T "OWN_MAIN" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    meterlock_test_build_options(${T_NAME} ${T_LIBS})
    # gui tests get a main that owns the QApplication (tests/support); OWN_MAIN
    # tests bring their own.
    if(T_OWN_MAIN)
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest)
    elseif(T_LABEL STREQUAL "gui")
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qt_test_main GTest::gtest)
    else()
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    endif()
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${METERLOCK_TEST_OUTPUT_DIR})
    # Header-only helpers every test may use ("support/wait.h"); a plain include
    # path because the platform-only cross build has no tests/support targets.
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    if(NOT TARGET tests_${T_LABEL})
        add_custom_target(tests_${T_LABEL})
    endif()
    add_dependencies(tests_${T_LABEL} ${T_NAME})
    target_link_libraries(${T_NAME} PRIVATE ${METERLOCK_SANITIZER_TEST_LIBS})
    if(CMAKE_CROSSCOMPILING)
        return()
    endif()
    set(env ${T_ENV})
    if(T_LABEL STREQUAL "gui")
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set(props LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
    if(env)
        list(APPEND props ENVIRONMENT "${env}")
    endif()
    # Tests that drive one display or one Wine prefix must not overlap.
    if(T_LABEL STREQUAL "x11" OR T_LABEL STREQUAL "win32" OR T_LABEL STREQUAL "e2e")
        list(APPEND props RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ${props})
endfunction()
