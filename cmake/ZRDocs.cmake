# SPDX-License-Identifier: Apache-2.0
# API documentation from the header comments: `cmake --build <dir> --target docs`
# writes HTML to <dir>/docs/api/html. Only the public headers are read, those
# that the install ships; the target exists when ZR_BUILD_DOCS is on and
# Doxygen is found, and is never part of the default build.
if(ZR_BUILD_DOCS)
    find_package(Doxygen QUIET)
endif()
if(ZR_BUILD_DOCS AND DOXYGEN_FOUND)
    set(ZR_DOXYGEN_INPUT)
    foreach(header IN LISTS zr_headers)
        string(APPEND ZR_DOXYGEN_INPUT " \"${header}\"")
    endforeach()
    set(ZR_DOXYGEN_OUTPUT ${PROJECT_BINARY_DIR}/docs/api)
    configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)
    add_custom_target(docs
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ZR_DOXYGEN_OUTPUT}
        COMMAND Doxygen::doxygen ${PROJECT_BINARY_DIR}/Doxyfile
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "API documentation in ${ZR_DOXYGEN_OUTPUT}/html"
        VERBATIM)
endif()
