# SPDX-License-Identifier: MIT
# tolvin_library(): one library of the tree, cut along its folder, as a user of the installed
# package meets it: a static archive libtolvin-NAME.a, the public headers under
# include/tolvin/FOLDER/ (so that "FOLDER/header.h" is spelled the same in the tree and
# installed), the CMake target Tolvin::EXPORT in an export file of its own (find_package's
# component EXPORT) and a pkg-config file tolvin-NAME.pc. Every file a developer needs is
# installed in the component Development; the programs and data stay in the default one.
#
#   tolvin_library(TARGET NAME name EXPORT export FOLDER folder
#                  DESCRIPTION text SOURCES ... PUBLIC_HEADERS ...
#                  [PC_REQUIRES ...] [PC_LIBS ...] [WHOLE_ARCHIVE])
#
# WHOLE_ARCHIVE is for a host: it defines the platform functions the libraries below it call,
# so every object of it must reach the link, wherever the linker meets the archive. TARGET
# is then an interface that links the archive TARGET_archive whole.

include(GNUInstallDirs)
# CMake knows how to link an archive whole on the usual platforms but not under emscripten,
# whose linker takes the same flags.
if(EMSCRIPTEN AND NOT CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED)
  set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
  set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endif()
set(TOLVIN_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/tolvin)
set(TOLVIN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tolvin)
set(TOLVIN_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

function(tolvin_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WHOLE_ARCHIVE" "NAME;EXPORT;FOLDER;DESCRIPTION"
                        "SOURCES;PUBLIC_HEADERS;PC_REQUIRES;PC_LIBS")
  set(archive ${target})
  if(arg_WHOLE_ARCHIVE)
    set(archive ${target}_archive)
  endif()
  add_library(${archive} STATIC ${arg_SOURCES})
  set_target_properties(${archive} PROPERTIES OUTPUT_NAME tolvin-${arg_NAME} EXPORT_NAME ${arg_EXPORT})
  if(arg_WHOLE_ARCHIVE)
    set_target_properties(${archive} PROPERTIES EXPORT_NAME ${arg_EXPORT}_archive)
  endif()
  # The public headers are C++20, as the tree is.
  target_compile_features(${archive} PUBLIC cxx_std_20)
  target_include_directories(${archive} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:${TOLVIN_INSTALL_INCLUDEDIR}>)

  set(installed ${archive})
  if(arg_WHOLE_ARCHIVE)
    add_library(${target} INTERFACE)
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${arg_EXPORT})
    # The export does not rename a target inside $<LINK_LIBRARY>, so the installed name is
    # spelled out.
    target_link_libraries(${target} INTERFACE
      "$<BUILD_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,${archive}>>"
      "$<INSTALL_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,Tolvin::${arg_EXPORT}_archive>>")
    list(APPEND installed ${target})
  endif()

  if(arg_PUBLIC_HEADERS)
    install(FILES ${arg_PUBLIC_HEADERS} DESTINATION ${TOLVIN_INSTALL_INCLUDEDIR}/${arg_FOLDER}
            COMPONENT Development)
  endif()
  install(TARGETS ${installed} EXPORT Tolvin_${arg_EXPORT}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
  install(EXPORT Tolvin_${arg_EXPORT} NAMESPACE Tolvin:: DESTINATION ${TOLVIN_INSTALL_CMAKEDIR}
          FILE Tolvin_${arg_EXPORT}.cmake COMPONENT Development)

  # pkg-config: only static archives are installed, so what they need goes into Libs and
  # Requires (not the .private fields). The prefix is found from the file's own place, so any
  # install prefix works.
  file(RELATIVE_PATH pc_to_prefix /${TOLVIN_INSTALL_PKGCONFIGDIR} /)
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  set(pc_libs "-ltolvin-${arg_NAME}")
  if(arg_WHOLE_ARCHIVE)
    set(pc_libs "-Wl,--whole-archive ${pc_libs} -Wl,--no-whole-archive")
  endif()
  list(JOIN arg_PC_REQUIRES " " pc_requires)
  list(JOIN arg_PC_LIBS " " pc_extra_libs)
  set(pc_file ${PROJECT_BINARY_DIR}/pkgconfig/tolvin-${arg_NAME}.pc)
  file(GENERATE OUTPUT ${pc_file} CONTENT
"prefix=\${pcfiledir}/${pc_to_prefix}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${TOLVIN_INSTALL_INCLUDEDIR}

Name: tolvin-${arg_NAME}
Description: ${arg_DESCRIPTION}
Version: ${PROJECT_VERSION}
Requires: ${pc_requires}
Libs: -L\${libdir} ${pc_libs} ${pc_extra_libs}
Cflags: -I\${includedir}
")
  install(FILES ${pc_file} DESTINATION ${TOLVIN_INSTALL_PKGCONFIGDIR} COMPONENT Development)
endfunction()
