# OpenCV core, imgproc and imgcodecs. Debian ships OpenCV's CMake package files
# only in libopencv-dev, which pulls in every module with VTK, GDAL and Qt 5; so
# when no package config is found, the three modules are located directly.
# Defines OpenCV_LIBS (imported targets) and OpenCV_INCLUDE_DIRS.
find_package(OpenCV QUIET CONFIG COMPONENTS core imgproc imgcodecs)
if(OpenCV_FOUND)
    return()
endif()

find_path(OpenCV_INCLUDE_DIRS opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
set(OpenCV_LIBS)
foreach(module core imgproc imgcodecs)
    find_library(OpenCV_${module}_LIBRARY NAMES opencv_${module} REQUIRED)
    add_library(opencv_${module} UNKNOWN IMPORTED)
    set_target_properties(opencv_${module} PROPERTIES
        IMPORTED_LOCATION ${OpenCV_${module}_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${OpenCV_INCLUDE_DIRS})
    list(APPEND OpenCV_LIBS opencv_${module})
endforeach()
message(STATUS "OpenCV modules: ${OpenCV_LIBS} (${OpenCV_INCLUDE_DIRS})")
