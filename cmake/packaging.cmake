# SPDX-License-Identifier: GPL-3.0-or-later
# Manual pages, example set-ups, documentation and the Debian packages.
#
# Two packages come out of `cpack` in the build folder (scripts/package runs
# it and lintian): kelvaro with the program, kelvaro-cli and kelvaro-sim, and
# kelvaro-tone with the sound module of the beep, which alone needs Qt
# Multimedia. The program beeps through the module when it is installed and
# with the window system's beep otherwise.

# The date of the latest changelog entry: the manual pages carry it.
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog.in _trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*>?  " "" _date "${_trailer}")
execute_process(COMMAND date -u -d "${_date}" +%s OUTPUT_VARIABLE KELVARO_RELEASE_EPOCH
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT KELVARO_RELEASE_EPOCH)
  set(KELVARO_RELEASE_EPOCH 0)
endif()
set(KELVARO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc)
set(KELVARO_EXAMPLES_BUILD_DIR ${CMAKE_BINARY_DIR}/examples)

# ---- manual pages: made from --help, so they list what the programs take ----
find_program(KELVARO_HELP2MAN help2man)
set(KELVARO_MAN_PAGES)
if(KELVARO_HELP2MAN AND TARGET kelvaro AND TARGET kelvaro-cli AND TARGET kelvaro-sim)
  set(_man ${CMAKE_BINARY_DIR}/man)
  file(MAKE_DIRECTORY ${_man})
  # kelvaro-cli's page gets a section with the --help of every command.
  add_custom_command(OUTPUT ${_man}/kelvaro-cli-commands.h2m
                     COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:kelvaro-cli> -DOUT=${_man}/kelvaro-cli-commands.h2m
                             -P ${CMAKE_SOURCE_DIR}/data/man/cli_commands.cmake
                     DEPENDS kelvaro-cli ${CMAKE_SOURCE_DIR}/data/man/cli_commands.cmake VERBATIM)
  foreach(page IN ITEMS kelvaro kelvaro-cli kelvaro-sim)
    set(_includes --include=${CMAKE_SOURCE_DIR}/data/man/${page}.h2m)
    set(_depends ${page} ${CMAKE_SOURCE_DIR}/data/man/${page}.h2m)
    if(page STREQUAL "kelvaro-cli")
      list(APPEND _includes --include=${_man}/kelvaro-cli-commands.h2m)
      list(APPEND _depends ${_man}/kelvaro-cli-commands.h2m)
    endif()
    file(STRINGS ${CMAKE_SOURCE_DIR}/data/man/${page}.h2m _name REGEX "^# name: ")
    string(REGEX REPLACE "^# name: " "" _name "${_name}")
    # The date of the page is the version's, not the day of the build.
    add_custom_command(OUTPUT ${_man}/${page}.1.gz
                       COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${KELVARO_RELEASE_EPOCH} QT_QPA_PLATFORM=offscreen
                               ${KELVARO_HELP2MAN} --no-info --section=1 --name=${_name} ${_includes}
                               --output=${_man}/${page}.1 $<TARGET_FILE:${page}>
                       COMMAND gzip -9nf ${_man}/${page}.1
                       DEPENDS ${_depends} VERBATIM)
    list(APPEND KELVARO_MAN_PAGES ${_man}/${page}.1.gz)
  endforeach()
  add_custom_target(kelvaro_man ALL DEPENDS ${KELVARO_MAN_PAGES})
  install(FILES ${KELVARO_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT kelvaro)
elseif(TARGET kelvaro)
  message(WARNING "help2man not found: the manual pages are not made (apt-get install help2man)")
endif()

# ---- example set-ups, written by kelvaro-cli setup new -----------------------
# data/examples/examples.txt: one example a line, "NAME: ARGUMENTS".
if(TARGET kelvaro-cli)
  file(STRINGS ${CMAKE_SOURCE_DIR}/data/examples/examples.txt _examples REGEX "^[a-z]")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/examples/examples.txt)
  set(KELVARO_EXAMPLES)
  set(_work ${CMAKE_BINARY_DIR}/examples-work)
  foreach(line IN LISTS _examples)
    string(REGEX MATCH "^([^:]+): (.*)$" _ "${line}")
    set(_file ${KELVARO_EXAMPLES_BUILD_DIR}/${CMAKE_MATCH_1}.kvs)
    separate_arguments(_args UNIX_COMMAND "${CMAKE_MATCH_2}")
    add_custom_command(OUTPUT ${_file}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${_work} ${KELVARO_EXAMPLES_BUILD_DIR}
                       COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
                               $<TARGET_FILE:kelvaro-cli> --quiet --workdir ${_work} setup new --force ${_file} ${_args}
                       DEPENDS kelvaro-cli ${CMAKE_SOURCE_DIR}/data/examples/examples.txt VERBATIM)
    list(APPEND KELVARO_EXAMPLES ${_file})
  endforeach()
  add_custom_target(kelvaro_examples ALL DEPENDS ${KELVARO_EXAMPLES})
  install(FILES ${KELVARO_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvaro/examples COMPONENT kelvaro)
endif()

# ---- documentation of both packages ------------------------------------------
# Each package carries the copyright file and the changelog in its own
# folder, as policy wants. The changelog is in Debian's format and signed by
# the maintainer, who is known only when cpack runs (below): it is installed
# as its template and finished in the staging tree.
foreach(comp IN ITEMS kelvaro tone)
  set(_pkg kelvaro)
  if(comp STREQUAL "tone")
    set(_pkg kelvaro-tone)
  endif()
  install(FILES debian/copyright DESTINATION ${KELVARO_DOC_DIR}/${_pkg} COMPONENT ${comp})
  install(FILES debian/changelog.in DESTINATION ${KELVARO_DOC_DIR}/${_pkg} COMPONENT ${comp})
endforeach()
install(FILES debian/README.Debian DESTINATION ${KELVARO_DOC_DIR}/kelvaro COMPONENT kelvaro)

# ---- Debian packages -----------------------------------------------------------

# The maintainer is a setting, not an address built in here. When cpack runs
# it takes, in this order: the environment variable KELVARO_MAINTAINER, the
# cache variable KELVARO_MAINTAINER ("Name <address>"), or DEBFULLNAME and
# DEBEMAIL from the environment as Debian's own tools take them; with none
# of them it makes no package (cmake/cpack_maintainer.cmake).
set(KELVARO_MAINTAINER "" CACHE STRING "Maintainer of the Debian packages, \"Name <address>\"")
set(CPACK_KELVARO_MAINTAINER "${KELVARO_MAINTAINER}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_maintainer.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/cpack_changelog.cmake)

set(CPACK_PACKAGE_NAME kelvaro)
set(CPACK_PACKAGE_VENDOR "Kelvaro")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL kelvaro)
if(TARGET kelvaro_tone)
  list(APPEND CPACK_COMPONENTS_ALL tone)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Folders 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_KELVARO_PACKAGE_NAME kelvaro)
set(CPACK_DEBIAN_KELVARO_DESCRIPTION
    "control program of the Kelvaro curve tracer for vacuum tubes
The Kelvaro curve tracer sets the anode, screen, grid and heater voltages
of a vacuum tube and measures its anode and screen currents over a serial
line. This package holds the desktop program, which sweeps and plots
characteristic curves, runs triode and pentode quick tests against the
nominal figures of a tube type, analyses distortion on a load line and
calibrates the instrument; the command-line program kelvaro-cli, which does
the same from scripts; and kelvaro-sim, a simulated instrument on a
pseudo-terminal for work without the hardware.
The tone of the end-of-sweep beep comes from kelvaro-tone when installed.")
set(CPACK_DEBIAN_KELVARO_PACKAGE_RECOMMENDS kelvaro-tone)
# Only the SPICE checks of the simulated tubes use it.
set(CPACK_DEBIAN_KELVARO_PACKAGE_SUGGESTS ngspice)

set(CPACK_DEBIAN_TONE_PACKAGE_NAME kelvaro-tone)
set(CPACK_DEBIAN_TONE_DESCRIPTION
    "sound module for the beep of the Kelvaro control program
The Kelvaro control program signals the end of a sweep and of a quick test
with two beeps of 2000 Hz. This module plays them through Qt Multimedia;
without it the program uses the window system's beep, so the program itself
does not need the audio libraries.")
set(CPACK_DEBIAN_TONE_PACKAGE_DEPENDS "kelvaro (= ${PROJECT_VERSION})")

include(CPack)
