# The layers of src/ as the build enforces them. Each layer is a target of its
# own whose include root holds only its own folders: a file sees the headers of
# its layer and of the layers it links (the include roots come along with
# PUBLIC links), and an include of any other folder fails to compile ("No such
# file or directory"). The root of layer L is ${CMAKE_BINARY_DIR}/layers/L, with
# a link per folder to src/<folder>; where links cannot be made (a Windows host
# without the right to make them), every layer falls back to src/ and the rule
# is checked by the Linux build only.
#
#   meterlock_layer_includes(TARGET FOLDER...)   TARGET's include root: FOLDERs
#   meterlock_layer_public_headers(TARGET FOLDER HEADER...)
#       TARGET's own sources see all of FOLDER; what links TARGET sees only the
#       HEADERs (FOLDER/internal/ and the rest stay private); TARGET_internal
#       (an interface target) gives the whole folder to its own tests

set(METERLOCK_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)

# Links `link` to `source` unless it is there; false in `ok` when it cannot.
function(meterlock_layer_link source link ok)
    set(${ok} ON PARENT_SCOPE)
    if(IS_SYMLINK ${link})
        return()
    endif()
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${link} RESULT made SYMBOLIC)
    if(NOT made EQUAL 0)
        set(${ok} OFF PARENT_SCOPE)
    endif()
endfunction()

function(meterlock_layer_includes target)
    set(root ${METERLOCK_LAYER_ROOTS}/${target})
    file(MAKE_DIRECTORY ${root})
    set(linked ON)
    foreach(folder ${ARGN})
        meterlock_layer_link(${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} ok)
        if(NOT ok)
            set(linked OFF)
        endif()
    endforeach()
    if(linked)
        target_include_directories(${target} PUBLIC ${root})
    else()
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    endif()
endfunction()

function(meterlock_layer_public_headers target folder)
    set(public_root ${METERLOCK_LAYER_ROOTS}/${target})
    set(whole_root ${METERLOCK_LAYER_ROOTS}/${target}_internal)
    meterlock_layer_link(${PROJECT_SOURCE_DIR}/src/${folder} ${whole_root}/${folder} linked)
    foreach(header ${ARGN})
        meterlock_layer_link(${PROJECT_SOURCE_DIR}/src/${folder}/${header}
                             ${public_root}/${folder}/${header} ok)
        if(NOT ok)
            set(linked OFF)
        endif()
    endforeach()
    add_library(${target}_internal INTERFACE)
    if(linked)
        target_include_directories(${target} PUBLIC ${public_root})
        target_include_directories(${target} PRIVATE ${whole_root})
        target_include_directories(${target}_internal INTERFACE ${whole_root})
    else()
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    endif()
    target_link_libraries(${target}_internal INTERFACE ${target})
endfunction()
