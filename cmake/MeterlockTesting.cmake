# meterlock_add_test(NAME <name> LABEL <label> <what it runs> [<properties>])
#
# The one way to register a test: every folder of tests/ calls it, and no
# add_test or set_tests_properties is made anywhere else.
#
# What it runs, one of:
#   SOURCES <files...> LIBS <targets...> [OWN_MAIN]
#       A GoogleTest binary <name>, built into build/tests and named after its
#       folder or its file. Its cases are discovered when the tests run, so
#       `ctest -N` shows <name>_NOT_BUILT until it is built. gui binaries get a
#       main that owns the QApplication (tests/support); OWN_MAIN ones bring
#       their own. The binary is a dependency of the target tests_<label>, so
#       one label's binaries can be built alone.
#       TSAN_FROM <dir> [TSAN_SUPPRESSIONS <file>]: the same binary as built by
#       the ThreadSanitizer tree <dir> also runs here, as <name>_tsan with the
#       label tsan, so that it is part of this tree's ctest run; an empty <dir>
#       (no such tree configured) leaves it out.
#   COMMAND <command> [<args>...]
#       Any command: a script, one of the programs, a cmake --build, a test
#       binary with a filter. A target name stands for its file.
#   WINE <exe> [<args>...] [IN_PACKAGE <zip>]
#       A Windows executable of the cross builds, run in the Wine session of
#       the test run (tests/platform/win32/wine_session.sh). IN_PACKAGE runs it
#       in a fresh unpacked copy of the players' zip, whose DLLs it loads
#       (tests/windows/run_in_package.sh).
#
# Properties (CTest's own names where they read well):
#   TIMEOUT <s>             default: 120 for a GoogleTest binary, 300 under
#                           Wine; a COMMAND has CTest's default.
#   ENV <VAR=value...>      gui tests also get QT_QPA_PLATFORM=offscreen.
#   SERIAL                  RUN_SERIAL; always on for x11, win32, wine and e2e,
#                           which drive one display or one Wine prefix.
#   RESOURCE_LOCK <names...>
#   PASS_REGEX <re>, FAIL_REGEX <re>
#   FIXTURES_SETUP, FIXTURES_REQUIRED, FIXTURES_CLEANUP <names...>
#   WORKING_DIRECTORY <dir> default: the calling folder's build directory.
#   DEPENDS <targets...>    built before the test can run: with the binary, or
#                           for a COMMAND or WINE test with tests_<label>.
#   WINE_SESSION            needs the Wine session (implied by WINE): its
#                           fixture, Wine's paths, serial, and a filter that
#                           selects no case fails.
#
# In the mingw-w64 cross builds the binaries are only built; the Linux build
# registers them with WINE and runs them under Wine (MeterlockWineTests,
# MeterlockWindowsBuild).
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

# One Wine session per test run, set up by win32.session.start
# (cmake/MeterlockWineTests.cmake); the paths of Wine itself are found there.
set(METERLOCK_WINE_SESSION_SCRIPT ${PROJECT_SOURCE_DIR}/tests/platform/win32/wine_session.sh)
set(METERLOCK_WINE_SESSION_DIR ${CMAKE_BINARY_DIR}/wine-session)
# ThreadSanitizer runs the engine several times slower than the plain build.
set(METERLOCK_TSAN_TIMEOUT_S 900)
set(METERLOCK_DEFAULT_TEST_TIMEOUT_S 120)
set(METERLOCK_WINE_TEST_TIMEOUT_S 300)

function(meterlock_add_test)
    cmake_parse_arguments(T "OWN_MAIN;SERIAL;WINE_SESSION"
        "NAME;LABEL;TIMEOUT;PASS_REGEX;FAIL_REGEX;WORKING_DIRECTORY;IN_PACKAGE;TSAN_FROM;TSAN_SUPPRESSIONS"
        "SOURCES;LIBS;ENV;COMMAND;WINE;RESOURCE_LOCK;FIXTURES_SETUP;FIXTURES_REQUIRED;FIXTURES_CLEANUP;DEPENDS"
        ${ARGN})
    if(NOT T_NAME OR NOT T_LABEL)
        message(FATAL_ERROR "meterlock_add_test: NAME and LABEL are required")
    endif()
    if(T_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "meterlock_add_test(${T_NAME}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
    endif()
    set(kinds 0)
    foreach(kind SOURCES COMMAND WINE)
        if(T_${kind})
            math(EXPR kinds "${kinds} + 1")
        endif()
    endforeach()
    if(NOT kinds EQUAL 1)
        message(FATAL_ERROR "meterlock_add_test(${T_NAME}): give exactly one of SOURCES, COMMAND or WINE")
    endif()

    if(NOT TARGET tests_${T_LABEL})
        add_custom_target(tests_${T_LABEL})
    endif()
    if(T_SOURCES)
        _meterlock_build_test_binary()
        if(T_DEPENDS)
            add_dependencies(${T_NAME} ${T_DEPENDS})
        endif()
    elseif(T_DEPENDS)
        add_dependencies(tests_${T_LABEL} ${T_DEPENDS})
    endif()
    if(CMAKE_CROSSCOMPILING)
        return()
    endif()

    if(T_WINE)
        set(T_WINE_SESSION TRUE)
        if(T_IN_PACKAGE)
            get_filename_component(package_dir ${T_IN_PACKAGE} DIRECTORY)
            set(T_COMMAND ${PROJECT_SOURCE_DIR}/tests/windows/run_in_package.sh
                ${METERLOCK_WINE_SESSION_DIR} ${T_IN_PACKAGE} ${package_dir}/test-folders/${T_NAME} ${T_WINE})
        else()
            set(T_COMMAND ${METERLOCK_WINE_SESSION_SCRIPT} run ${METERLOCK_WINE_SESSION_DIR} ${T_WINE})
        endif()
        if(NOT T_TIMEOUT)
            set(T_TIMEOUT ${METERLOCK_WINE_TEST_TIMEOUT_S})
        endif()
    elseif(T_IN_PACKAGE)
        message(FATAL_ERROR "meterlock_add_test(${T_NAME}): IN_PACKAGE goes with WINE")
    endif()
    set(env ${T_ENV})
    set(fail_regex ${T_FAIL_REGEX})
    if(T_WINE_SESSION)
        list(APPEND env METERLOCK_WINE64=${METERLOCK_WINE64} METERLOCK_WINESERVER=${METERLOCK_WINESERVER})
        list(APPEND T_FIXTURES_REQUIRED wine_session)
        set(T_SERIAL TRUE)
        # A filter that selects nothing must not pass.
        list(APPEND fail_regex "Running 0 tests")
    endif()
    if(T_LABEL STREQUAL "gui")
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    if(T_LABEL MATCHES "^(x11|win32|wine|e2e)$")
        set(T_SERIAL TRUE)
    endif()
    if(NOT T_TIMEOUT AND T_SOURCES)
        set(T_TIMEOUT ${METERLOCK_DEFAULT_TEST_TIMEOUT_S})
    endif()

    set(props LABELS ${T_LABEL})
    if(T_TIMEOUT)
        list(APPEND props TIMEOUT ${T_TIMEOUT})
    endif()
    if(env)
        list(APPEND props ENVIRONMENT "${env}")
    endif()
    if(T_SERIAL)
        list(APPEND props RUN_SERIAL TRUE)
    endif()
    foreach(property RESOURCE_LOCK FIXTURES_SETUP FIXTURES_REQUIRED FIXTURES_CLEANUP)
        if(T_${property})
            list(APPEND props ${property} "${T_${property}}")
        endif()
    endforeach()
    if(T_PASS_REGEX)
        list(APPEND props PASS_REGULAR_EXPRESSION "${T_PASS_REGEX}")
    endif()
    if(fail_regex)
        list(APPEND props FAIL_REGULAR_EXPRESSION "${fail_regex}")
    endif()
    set(working_dir ${CMAKE_CURRENT_BINARY_DIR})
    if(T_WORKING_DIRECTORY)
        set(working_dir ${T_WORKING_DIRECTORY})
    endif()

    if(T_SOURCES)
        gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST
            WORKING_DIRECTORY ${working_dir}
            PROPERTIES ${props})
        if(T_TSAN_FROM)
            _meterlock_add_tsan_variant()
        endif()
    else()
        add_test(NAME ${T_NAME} COMMAND ${T_COMMAND} WORKING_DIRECTORY ${working_dir})
        _meterlock_set_test_properties(${T_NAME} ${props})
    endif()
endfunction()

# Sets the properties one by one: a property whose value is a list (two
# variables of ENVIRONMENT, two fixtures) would otherwise spill into the names.
function(_meterlock_set_test_properties test)
    set(names LABELS TIMEOUT ENVIRONMENT RUN_SERIAL RESOURCE_LOCK FIXTURES_SETUP FIXTURES_REQUIRED
        FIXTURES_CLEANUP PASS_REGULAR_EXPRESSION FAIL_REGULAR_EXPRESSION)
    set(name)
    set(value)
    foreach(item ${ARGN} _END_)
        if(item IN_LIST names OR item STREQUAL "_END_")
            if(name)
                set_tests_properties(${test} PROPERTIES ${name} "${value}")
            endif()
            set(name ${item})
            set(value)
        else()
            list(APPEND value ${item})
        endif()
    endforeach()
endfunction()

# The calling meterlock_add_test's binary (a macro: it reads the T_ options).
macro(_meterlock_build_test_binary)
    add_executable(${T_NAME} ${T_SOURCES})
    meterlock_test_build_options(${T_NAME} ${T_LIBS})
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
    add_dependencies(tests_${T_LABEL} ${T_NAME})
    target_link_libraries(${T_NAME} PRIVATE ${METERLOCK_SANITIZER_TEST_LIBS})
endmacro()

# The ThreadSanitizer tree builds the binary of the same name (scripts/test);
# its cases run as one test here, the tree's own discovery being out of reach.
macro(_meterlock_add_tsan_variant)
    set(tsan_options halt_on_error=1:second_deadlock_stack=1)
    if(T_TSAN_SUPPRESSIONS)
        get_filename_component(suppressions ${T_TSAN_SUPPRESSIONS} ABSOLUTE)
        string(APPEND tsan_options ":suppressions=${suppressions}")
    endif()
    add_test(NAME ${T_NAME}_tsan COMMAND ${T_TSAN_FROM}/tests/${T_NAME} WORKING_DIRECTORY ${working_dir})
    set_tests_properties(${T_NAME}_tsan PROPERTIES
        LABELS tsan
        TIMEOUT ${METERLOCK_TSAN_TIMEOUT_S}
        ENVIRONMENT "TSAN_OPTIONS=${tsan_options}")
endmacro()
