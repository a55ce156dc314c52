# Installation and the two Debian packages (CPack):
#   orvex-murra  the desktop app, its runner files, desktop entry, icons and AppStream data
#   murra-cloud  the local cloud, the web build and a systemd unit running it as its own user
# `make install PREFIX=…` installs both; `make package` builds both packages (with test hooks off).
include(GNUInstallDirs)

set(MURRA_PACKAGE_MAINTAINER "Orvex Murra <murra@orvex.de>" CACHE STRING
    "Maintainer named in the Debian packages")
set(MURRA_SYSTEMD_UNIT_DIR "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
set(_packaging "${CMAKE_CURRENT_SOURCE_DIR}/packaging")
set(_generated "${CMAKE_BINARY_DIR}/packaging")

# Release date of this build: SOURCE_DATE_EPOCH when set, so a rebuild gives the same files.
string(TIMESTAMP MURRA_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP MURRA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

# --- orvex-murra -------------------------------------------------------------------------------
install(TARGETS orvex-murra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT orvex-murra)
if(EXISTS "${RUNNER_RESOURCES_DIR}")
  install(DIRECTORY "${RUNNER_RESOURCES_DIR}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/orvex-murra/runner
          COMPONENT orvex-murra)
endif()
install(FILES "${_packaging}/de.orvex.murra.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT orvex-murra)
configure_file("${_packaging}/de.orvex.murra.metainfo.xml.in"
               "${_generated}/de.orvex.murra.metainfo.xml" @ONLY)
install(FILES "${_generated}/de.orvex.murra.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT orvex-murra)

# The app icon at the hicolor theme's usual sizes, drawn from the one vector source.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(_icon_source "${CMAKE_CURRENT_SOURCE_DIR}/web/public/icons/icon.svg")
set(_icons)
foreach(size 16 24 32 48 64 128 256 512)
  set(_icon "${_generated}/icons/${size}x${size}/de.orvex.murra.png")
  add_custom_command(
    OUTPUT "${_icon}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_generated}/icons/${size}x${size}"
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} "${_icon_source}" -o "${_icon}"
    DEPENDS "${_icon_source}"
    VERBATIM)
  list(APPEND _icons "${_icon}")
  install(FILES "${_icon}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          COMPONENT orvex-murra)
endforeach()
add_custom_target(murra_icons ALL DEPENDS ${_icons})
install(FILES "${_icon_source}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME de.orvex.murra.svg COMPONENT orvex-murra)

# --- murra-cloud -------------------------------------------------------------------------------
set(MURRA_CLOUD_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}/murra-cloud")
set(MURRA_CLOUD_WEB_DIR "${CMAKE_INSTALL_FULL_DATADIR}/murra-cloud/web")
set(MURRA_CLOUD_CONFIG_DIR "${CMAKE_INSTALL_FULL_SYSCONFDIR}/murra-cloud")
set(MURRA_CLOUD_STATE_DIR "${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/lib/murra-cloud")
install(TARGETS murra-cloud RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT murra-cloud)
install(DIRECTORY "${WEB_DIST_DIR}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/murra-cloud/web
        COMPONENT murra-cloud)
configure_file("${_packaging}/murra-cloud.service.in" "${_generated}/murra-cloud.service" @ONLY)
install(FILES "${_generated}/murra-cloud.service" DESTINATION "${MURRA_SYSTEMD_UNIT_DIR}"
        COMPONENT murra-cloud)
install(FILES "${_packaging}/murra-cloud.env" DESTINATION "${MURRA_CLOUD_CONFIG_DIR}"
        COMPONENT murra-cloud)

# --- Debian documentation of each package ------------------------------------------------------
foreach(PACKAGE orvex-murra murra-cloud)
  configure_file("${_packaging}/debian/copyright.in" "${_generated}/${PACKAGE}/copyright" @ONLY)
  configure_file("${_packaging}/debian/changelog.in" "${_generated}/${PACKAGE}/changelog" @ONLY)
  # Debian wants the changelog compressed, without a name or time stamp in the header.
  add_custom_command(
    OUTPUT "${_generated}/${PACKAGE}/changelog.gz"
    COMMAND gzip -9nkf "${_generated}/${PACKAGE}/changelog"
    DEPENDS "${_generated}/${PACKAGE}/changelog"
    VERBATIM)
  add_custom_target(murra_changelog_${PACKAGE} ALL DEPENDS "${_generated}/${PACKAGE}/changelog.gz")
  install(FILES "${_generated}/${PACKAGE}/copyright" "${_generated}/${PACKAGE}/changelog.gz"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${PACKAGE} COMPONENT ${PACKAGE})
endforeach()
configure_file("${_packaging}/debian/murra-cloud/conffiles.in" "${_generated}/murra-cloud/conffiles" @ONLY)

# Everything the installation takes, without the tests (what `make install` and `make package`
# build).
add_custom_target(murra_installables)
add_dependencies(murra_installables orvex-murra murra-cloud murra_icons murra_changelog_orvex-murra
                 murra_changelog_murra-cloud)

# --- CPack: one Debian package per component -----------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvex-murra)
set(CPACK_PACKAGE_VENDOR Orvex)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${MURRA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL orvex-murra murra-cloud)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MURRA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the shared libraries the programs actually link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_ORVEX-MURRA_PACKAGE_NAME orvex-murra)
set(CPACK_COMPONENT_ORVEX-MURRA_DESCRIPTION
    "desktop client of Murra Cloud
Orvex Murra is the desktop app of Murra Cloud: a workspace where a team of AI
bots writes code, does office work and makes phone calls, and where people chat
with them, approve what they ask to do, schedule routines and let them work on
a computer.")
# The runner manager builds and runs its container with whichever engine is there.
set(CPACK_DEBIAN_ORVEX-MURRA_PACKAGE_SUGGESTS "podman | docker.io")

set(CPACK_DEBIAN_MURRA-CLOUD_PACKAGE_NAME murra-cloud)
set(CPACK_COMPONENT_MURRA-CLOUD_DESCRIPTION
    "local Murra Cloud service for Orvex Murra
Murra Cloud keeps a team's workspace: people, bots, chats, approvals,
routines and computers. This package runs it on one machine as a systemd
service with its own system user, and serves the web app to browsers.")
set(CPACK_DEBIAN_MURRA-CLOUD_PACKAGE_DEPENDS adduser)
set(CPACK_DEBIAN_MURRA-CLOUD_PACKAGE_CONTROL_EXTRA
    "${_packaging}/debian/murra-cloud/postinst" "${_packaging}/debian/murra-cloud/prerm"
    "${_packaging}/debian/murra-cloud/postrm" "${_generated}/murra-cloud/conffiles")
include(CPack)
