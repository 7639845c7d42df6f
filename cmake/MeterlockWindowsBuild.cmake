# The Windows programs: the whole tool cross-built with mingw-w64 against the
# Windows SDK of Qt and OpenCV (winsdk.tar.zst, unpacked into build/winsdk at
# configure time, never downloaded), as the external project build/windows/build.
# scripts/package-windows turns its output into build/windows/meterlock-win64.zip,
# which the wine tests (tests/windows) unpack and run under Wine.
#
# Only what the zip and the wine tests need is built. Left out, with a note,
# when the cross compiler, Wine, Xvfb or the SDK archive is missing.
# The SDK is kept beside the repository (../shared/winsdk), or in /work/shared
# for clones made elsewhere.
find_file(METERLOCK_WINSDK_ARCHIVE winsdk.tar.zst
    PATHS ${PROJECT_SOURCE_DIR}/../shared/winsdk /work/shared/winsdk
    DOC "Windows SDK archive (Qt 6 and OpenCV 4 for mingw-w64)" NO_DEFAULT_PATH)
set(METERLOCK_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
set(METERLOCK_WINDOWS_BUILD_DIR ${METERLOCK_WINDOWS_DIR}/build)
set(METERLOCK_WINSDK_DIR ${CMAKE_BINARY_DIR}/winsdk/sdk)

find_program(METERLOCK_ZSTD zstd)
if(NOT METERLOCK_MINGW_CXX OR NOT METERLOCK_ZSTD OR NOT EXISTS ${METERLOCK_WINSDK_ARCHIVE})
    message(STATUS "Windows program left out: mingw-w64, zstd or ${METERLOCK_WINSDK_ARCHIVE} missing")
    return()
endif()

# Unpacked again only when the archive changes.
file(SHA256 ${METERLOCK_WINSDK_ARCHIVE} winsdk_sha)
set(winsdk_stamp ${CMAKE_BINARY_DIR}/winsdk/unpacked.sha256)
set(unpacked_sha "")
if(EXISTS ${winsdk_stamp})
    file(READ ${winsdk_stamp} unpacked_sha)
endif()
if(NOT unpacked_sha STREQUAL winsdk_sha OR NOT EXISTS ${METERLOCK_WINSDK_DIR}/winsdk-toolchain.cmake)
    message(STATUS "Unpacking ${METERLOCK_WINSDK_ARCHIVE}")
    file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/winsdk)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/winsdk)
    execute_process(COMMAND tar --zstd -xf ${METERLOCK_WINSDK_ARCHIVE} -C ${CMAKE_BINARY_DIR}/winsdk
                    RESULT_VARIABLE unpack_result)
    if(NOT unpack_result EQUAL 0)
        message(FATAL_ERROR "Cannot unpack ${METERLOCK_WINSDK_ARCHIVE}")
    endif()
    file(WRITE ${winsdk_stamp} ${winsdk_sha})
endif()

set(windows_targets meterlock meterlock-scaler meter-sim windows_tests)
ExternalProject_Add(meterlock_windows
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${METERLOCK_WINDOWS_BUILD_DIR}
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${METERLOCK_WINSDK_DIR}/winsdk-toolchain.cmake
        -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DMETERLOCK_UNITY_BUILD=${METERLOCK_UNITY_BUILD}
        ${cross_flags_arg}
        -DMETERLOCK_BUILD_BENCH=OFF
        ${launcher_arg}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${windows_targets}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)

# The Windows program's own tests under Wine, each in a fresh copy of the
# players' folder, in the win32 tests' Wine session (label wine).
set(package_zip ${METERLOCK_WINDOWS_DIR}/meterlock-win64.zip)
meterlock_add_test(NAME wine.UnownedWindows LABEL wine IN_PACKAGE ${package_zip}
    WINE ${METERLOCK_WINDOWS_BUILD_DIR}/tests/windows_unowned_windows_test.exe)
meterlock_add_test(NAME wine.ScalerSavesPng LABEL wine IN_PACKAGE ${package_zip}
    WINE ${METERLOCK_WINDOWS_BUILD_DIR}/tests/windows_scaler_test.exe)
meterlock_add_test(NAME wine.MatcherThreadBuffers LABEL wine IN_PACKAGE ${package_zip}
    WINE ${METERLOCK_WINDOWS_BUILD_DIR}/tests/windows_matcher_threads_test.exe)
