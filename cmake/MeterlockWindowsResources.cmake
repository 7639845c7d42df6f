# meterlock_windows_resources(<target> <internal name> <description>)
#
# Gives a Windows executable the program icon (resources/favicon.ico), a
# version resource and the application manifest: run as the invoking user,
# per-monitor (v2) DPI aware, so that grabs and window positions are physical
# pixels on every monitor, and UTF-8 as the active code page, so that the
# narrow-string file APIs take the UTF-8 paths the program holds.
# The description is ASCII: windres reads the script in the system code page.
function(meterlock_windows_resources target internal_name description)
    if(NOT WIN32)
        return()
    endif()
    set(METERLOCK_ICON_FILE ${PROJECT_SOURCE_DIR}/resources/favicon.ico)
    set(METERLOCK_INTERNAL_NAME ${internal_name})
    set(METERLOCK_FILE_DESCRIPTION ${description})
    set(version ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} 0 0)
    if(PROJECT_VERSION_PATCH)
        list(REMOVE_AT version 2)
        list(INSERT version 2 ${PROJECT_VERSION_PATCH})
    endif()
    list(JOIN version "," METERLOCK_VERSION_COMMAS)
    list(JOIN version "." METERLOCK_VERSION_QUAD)
    set(METERLOCK_MANIFEST_FILE ${CMAKE_BINARY_DIR}/resources/meterlock.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/resources/windows/meterlock.manifest
                   ${METERLOCK_MANIFEST_FILE} @ONLY)
    set(rc ${CMAKE_BINARY_DIR}/resources/${internal_name}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/resources/windows/program.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()
