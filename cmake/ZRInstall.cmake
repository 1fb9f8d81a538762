# SPDX-License-Identifier: Apache-2.0
# Installation: the libraries with their versioned SONAMEs, the tool, the
# public headers, a CMake package and a pkg-config file, laid out so that a
# caller compiles the installed headers exactly as the tree compiles them:
#
#   <prefix>/lib/libZRSharedClasses.so.1 (and the stand-ins' libraries)
#   <prefix>/bin/zrshared
#   <prefix>/include/ZRSharedClasses/            ZRSharedClasses.h, foundation/, ...
#                                                (the library's and the base library's)
#   <prefix>/include/ZRSharedClasses/platform/   mfc/, dataio/, dao/, dbconnection/
#   <prefix>/lib/cmake/ZRSharedClasses/          find_package(ZRSharedClasses CONFIG)
#   <prefix>/lib/pkgconfig/zrsharedclasses.pc    pkg-config zrsharedclasses
#
# Everything installed is relocatable: the libraries and the tool find each
# other through $ORIGIN, the package files locate the prefix from their own
# place, so `cmake --install <build> --prefix <anywhere>` gives a working tree.

include(CMakePackageConfigHelpers)

set(ZR_PACKAGE_NAME ZRSharedClasses)
set(ZR_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/${ZR_PACKAGE_NAME})
set(ZR_INSTALL_HEADERDIR ${CMAKE_INSTALL_INCLUDEDIR}/${ZR_PACKAGE_NAME})

# The libraries, in link order: the library first, then the stand-ins it
# builds on. A stand-in that is not part of this build is left out.
set(ZR_INSTALLED_LIBRARIES)
foreach(library ZRSharedClasses ZRDao ZRDBConnection ZRDataIO ZRBase ZRPlatform)
    if(TARGET ${library})
        list(APPEND ZR_INSTALLED_LIBRARIES ${library})
    endif()
endforeach()
set(ZR_INSTALLED_TOOLS)
if(TARGET zrshared)
    list(APPEND ZR_INSTALLED_TOOLS zrshared)
endif()

# A project that builds this one inside its own (add_subdirectory,
# FetchContent) links the same names that the installed package exports, so
# that it can switch between the two without a change.
foreach(library IN LISTS ZR_INSTALLED_LIBRARIES)
    add_library(${ZR_PACKAGE_NAME}::${library} ALIAS ${library})
endforeach()
foreach(tool IN LISTS ZR_INSTALLED_TOOLS)
    add_executable(${ZR_PACKAGE_NAME}::${tool} ALIAS ${tool})
endforeach()

# The public headers need C++17; callers linking any of the libraries get it.
foreach(library IN LISTS ZR_INSTALLED_LIBRARIES)
    target_compile_features(${library} INTERFACE cxx_std_17)
endforeach()

# Installed binaries find the project's libraries next to themselves.
file(RELATIVE_PATH zr_bin_to_lib
    ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR} ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
set_target_properties(${ZR_INSTALLED_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")
if(ZR_INSTALLED_TOOLS)
    set_target_properties(${ZR_INSTALLED_TOOLS} PROPERTIES
        INSTALL_RPATH "$ORIGIN/${zr_bin_to_lib}")
endif()

install(TARGETS ${ZR_INSTALLED_LIBRARIES} ${ZR_INSTALLED_TOOLS}
    EXPORT ${ZR_PACKAGE_NAME}Targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        COMPONENT Runtime
        NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
# The Python component is whole on its own: the module (bindings/python) and
# the libraries it loads. A wheel (setup.py) is that component alone.
if(TARGET zrshared_python)
    install(TARGETS ${ZR_INSTALLED_LIBRARIES}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Python NAMELINK_SKIP)
endif()

# Public headers: the umbrella header and the stand-ins' headers that callers
# use to set up the platform (message boxes, the model store, the database
# paths, materials databases), with every project header they include,
# directly or through others. What none of them reaches stays internal.
set(ZR_PUBLIC_HEADER_ROOTS
    src/ZRSharedClasses.h
    src/catalogue/MaterialsPassword.h
    platform/mfc/Afx.h
    platform/dataio/ModelStore.h
    platform/dataio/Backend.h
    platform/dataio/ReadStatus.h
    platform/dbconnection/DBConnectionMngr.h
    platform/dao/MaterialsStore.h)

function(zr_public_headers out_var)
    set(include_roots ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/base ${PROJECT_SOURCE_DIR}/platform)
    set(pending)
    foreach(root IN LISTS ZR_PUBLIC_HEADER_ROOTS)
        if(EXISTS ${PROJECT_SOURCE_DIR}/${root})
            list(APPEND pending ${PROJECT_SOURCE_DIR}/${root})
        endif()
    endforeach()
    set(found)
    while(pending)
        list(POP_FRONT pending header)
        if(header IN_LIST found)
            continue()
        endif()
        list(APPEND found ${header})
        file(STRINGS ${header} include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS include_lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
            foreach(root IN LISTS include_roots)
                if(EXISTS ${root}/${name})
                    list(APPEND pending ${root}/${name})
                    break()
                endif()
            endforeach()
        endforeach()
    endwhile()
    # A change to any of them may change the set: configure again.
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${found})
    set(${out_var} ${found} PARENT_SCOPE)
endfunction()

zr_public_headers(zr_headers)
foreach(header IN LISTS zr_headers)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
    get_filename_component(folder ${relative} DIRECTORY)
    # src/ and base/ map onto the header folder itself, platform/ onto its
    # platform/.
    string(REGEX REPLACE "^(src|base)/?" "" folder "${folder}")
    install(FILES ${header}
        DESTINATION ${ZR_INSTALL_HEADERDIR}/${folder}
        COMPONENT Development)
endforeach()

# The CMake package: find_package(ZRSharedClasses CONFIG) gives the imported
# target ZRSharedClasses::ZRSharedClasses, which carries the stand-ins along
# as ZRSharedClasses::ZRPlatform and so on, and the tool as
# ZRSharedClasses::zrshared.
install(EXPORT ${ZR_PACKAGE_NAME}Targets
    NAMESPACE ${ZR_PACKAGE_NAME}::
    DESTINATION ${ZR_INSTALL_CMAKEDIR}
    COMPONENT Development)
configure_package_config_file(
    ${CMAKE_CURRENT_LIST_DIR}/ZRSharedClassesConfig.cmake.in
    ${PROJECT_BINARY_DIR}/${ZR_PACKAGE_NAME}Config.cmake
    INSTALL_DESTINATION ${ZR_INSTALL_CMAKEDIR})
write_basic_package_version_file(
    ${PROJECT_BINARY_DIR}/${ZR_PACKAGE_NAME}ConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)
install(FILES
        ${PROJECT_BINARY_DIR}/${ZR_PACKAGE_NAME}Config.cmake
        ${PROJECT_BINARY_DIR}/${ZR_PACKAGE_NAME}ConfigVersion.cmake
    DESTINATION ${ZR_INSTALL_CMAKEDIR}
    COMPONENT Development)

# The pkg-config file, which finds the prefix from its own folder.
file(RELATIVE_PATH ZR_PC_TO_PREFIX
    ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${PROJECT_BINARY_DIR})
string(REGEX REPLACE "/$" "" ZR_PC_TO_PREFIX "${ZR_PC_TO_PREFIX}")
set(ZR_PC_LIBS)
foreach(library IN LISTS ZR_INSTALLED_LIBRARIES)
    string(APPEND ZR_PC_LIBS " -l${library}")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/zrsharedclasses.pc.in
    ${PROJECT_BINARY_DIR}/zrsharedclasses.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zrsharedclasses.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT Development)

# An example caller, built from the installed tree alone (see its CMakeLists.txt).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/examples/
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
    COMPONENT Development)

include(ZRDocs)
