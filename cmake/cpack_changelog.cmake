# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack on the staging tree before it packages: every installed
# changelog template becomes changelog.gz, signed by the maintainer.
file(GLOB_RECURSE _templates ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/changelog.in)
list(FILTER _templates INCLUDE REGEX "/share/doc/[^/]+/changelog.in$")
foreach(template IN LISTS _templates)
  get_filename_component(_dir ${template} DIRECTORY)
  set(KELVARO_CHANGELOG_MAINTAINER "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
  configure_file(${template} ${_dir}/changelog @ONLY)
  file(REMOVE ${template})
  execute_process(COMMAND gzip -9nf ${_dir}/changelog RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "gzip of ${_dir}/changelog failed")
  endif()
endforeach()
if(NOT _templates)
  message(FATAL_ERROR "no changelog in the staging tree ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
