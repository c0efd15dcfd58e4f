# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack before it packages: the maintainer of the packages, from the
# environment or the build's setting (see cmake/packaging.cmake).
if(DEFINED ENV{KELVARO_MAINTAINER} AND NOT "$ENV{KELVARO_MAINTAINER}" STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "$ENV{KELVARO_MAINTAINER}")
elseif(CPACK_KELVARO_MAINTAINER)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_KELVARO_MAINTAINER}")
elseif(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  if(DEFINED ENV{DEBFULLNAME} AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "$ENV{DEBEMAIL}")
  endif()
else()
  message(FATAL_ERROR "No maintainer for the packages: set KELVARO_MAINTAINER=\"Name <address>\" "
                      "(environment or cmake -DKELVARO_MAINTAINER=...), or DEBFULLNAME and DEBEMAIL.")
endif()
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "The maintainer \"${CPACK_DEBIAN_PACKAGE_MAINTAINER}\" is not of the form \"Name <address>\".")
endif()
