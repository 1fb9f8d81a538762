# API documentation from the header comments: `cmake --build <dir> --target docs`
# writes HTML to <dir>/docs/api/html. Only the public headers are read, those
# that the install ships; the target exists when Doxygen is found and is never
# part of the default build.
find_package(Doxygen QUIET)
if(DOXYGEN_FOUND)
    set(ZR_DOXYGEN_INPUT)
    foreach(header IN LISTS zr_headers)
        string(APPEND ZR_DOXYGEN_INPUT " \"${header}\"")
    endforeach()
    set(ZR_DOXYGEN_OUTPUT ${CMAKE_BINARY_DIR}/docs/api)
    configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${CMAKE_BINARY_DIR}/Doxyfile @ONLY)
    add_custom_target(docs
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ZR_DOXYGEN_OUTPUT}
        COMMAND Doxygen::doxygen ${CMAKE_BINARY_DIR}/Doxyfile
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "API documentation in ${ZR_DOXYGEN_OUTPUT}/html"
        VERBATIM)
endif()
