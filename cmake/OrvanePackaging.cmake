# The Debian package (CPack's DEB generator; scripts/package.sh builds it). Everything of the product
# lives in one folder, /usr/lib/orvane-connect, so each program finds the others beside it (the login
# item starts the OrvaneConnect beside it, the application starts the daemon beside it); the libraries
# of this build go there too and every program and library looks there first ($ORIGIN). The nautilus
# module lies in nautilus's own folder and looks for them in that folder by its absolute path. orvanecli is
# on PATH through /usr/bin/orvanecli. Optional parts (the nautilus module, the uninstaller and its
# root-owned helper) are packaged when their targets exist in this build. The clone extension module goes
# where Debian's python3 imports modules from.
include(GNUInstallDirs)
# Installing (and so packaging) takes the programs as built: it does not first build every target of the
# tree (tests and benchmarks included).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(OrvaneNautilusPaths)

set(ORVANE_PACKAGE_PREFIX "/usr")
set(ORVANE_PACKAGE_LIBEXEC "lib/orvane-connect")
set(ORVANE_PACKAGE_PROGRAMS OrvaneConnect OrvaneDriveFS orvanecli OrvaneLauncherHelper)
foreach(optional OrvaneUninstaller)
  if(TARGET ${optional})
    list(APPEND ORVANE_PACKAGE_PROGRAMS ${optional})
  endif()
endforeach()

# Every program and shared library of the tree looks for its libraries beside itself once installed; the
# shared libraries of the product (not those of the tests and benchmarks) go into the package.
_orvane_layer_targets(${CMAKE_SOURCE_DIR} _orvane_package_targets)
set(_orvane_package_libraries "")
foreach(target IN LISTS _orvane_package_targets)
  get_target_property(type ${target} TYPE)
  get_target_property(folder ${target} SOURCE_DIR)
  if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
  if(type STREQUAL "SHARED_LIBRARY" AND NOT folder MATCHES "^${CMAKE_SOURCE_DIR}/(tests|bench)(/|$)")
    list(APPEND _orvane_package_libraries ${target})
  endif()
endforeach()

install(TARGETS ${ORVANE_PACKAGE_PROGRAMS} RUNTIME DESTINATION ${ORVANE_PACKAGE_LIBEXEC} COMPONENT orvane)
install(TARGETS ${_orvane_package_libraries} LIBRARY DESTINATION ${ORVANE_PACKAGE_LIBEXEC} COMPONENT orvane)
# What the package holds, built: scripts/package.sh builds this before CPack installs it.
add_custom_target(OrvanePackageContents)
add_dependencies(OrvanePackageContents ${ORVANE_PACKAGE_PROGRAMS} ${_orvane_package_libraries})

# The integrations script, in the folder the PartnerKit library looks for beside itself.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/PartnerIntegrations/Resources/
  DESTINATION ${ORVANE_PACKAGE_LIBEXEC}/PartnerKit.resources COMPONENT orvane)

# The uninstall helper runs as root through pkexec: root-owned, not writable by others, never setuid.
if(TARGET OrvaneUninstallHelper)
  install(TARGETS OrvaneUninstallHelper RUNTIME DESTINATION ${ORVANE_PACKAGE_LIBEXEC}
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
    COMPONENT orvane)
  add_dependencies(OrvanePackageContents OrvaneUninstallHelper)
endif()
# The nautilus module goes once into the folder libnautilus-extension-4 names as its extension folder (an
# absolute path: it lies outside the package's prefix), its badge emblems into the icon theme's emblems.
if(TARGET OrvaneFinderSync)
  # nautilus's folder is not the libraries' folder: $ORIGIN would name the wrong one.
  set_target_properties(OrvaneFinderSync PROPERTIES INSTALL_RPATH "${ORVANE_PACKAGE_PREFIX}/${ORVANE_PACKAGE_LIBEXEC}")
  install(TARGETS OrvaneFinderSync LIBRARY DESTINATION "${ORVANE_NAUTILUS_EXTENSION_DIR}" COMPONENT orvane)
  add_dependencies(OrvanePackageContents OrvaneFinderSync)
  file(GLOB _orvane_emblems CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/FinderExtension/Icons/*.svg")
  install(FILES ${_orvane_emblems} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/emblems COMPONENT orvane)
endif()

# The clone extension module for the Python code that runs beside the client, in the folder of Debian's
# python3 for modules of packages (every python3 version imports a stable-ABI module). It needs no library
# of the product: no run path.
if(TARGET _fastclone)
  set_target_properties(_fastclone PROPERTIES INSTALL_RPATH "")
  install(TARGETS _fastclone LIBRARY DESTINATION lib/python3/dist-packages COMPONENT orvane)
  add_dependencies(OrvanePackageContents _fastclone)
endif()

install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(CREATE_LINK ../${ORVANE_PACKAGE_LIBEXEC}/orvanecli \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/orvanecli\" SYMBOLIC)"
  COMPONENT orvane)
set(_orvane_packaging_files ${CMAKE_SOURCE_DIR}/cmake/packaging)
install(FILES ${_orvane_packaging_files}/com.orvane.OrvaneConnect.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT orvane)
install(FILES ${_orvane_packaging_files}/com.orvane.OrvaneConnect.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT orvane)
install(FILES ${_orvane_packaging_files}/com.orvane.OrvaneConnect.policy
  DESTINATION ${CMAKE_INSTALL_DATADIR}/polkit-1/actions COMPONENT orvane)
# The package's documents (copyright, changelog) and orvanecli's manual page, compressed as Debian keeps
# them (gzip -9n: no name or time stamp, so that a rebuild gives the same bytes).
set(_orvane_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/orvane-connect)
configure_file(${_orvane_packaging_files}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(_orvane_compressed "")
foreach(source IN ITEMS ${CMAKE_BINARY_DIR}/packaging/changelog ${_orvane_packaging_files}/orvanecli.1)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${name}.gz
    COMMAND gzip -9nc ${source} > ${CMAKE_BINARY_DIR}/packaging/${name}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND _orvane_compressed ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
endforeach()
# Part of every build: the test tree's package check installs them as well (two small files).
add_custom_target(OrvanePackageDocuments ALL DEPENDS ${_orvane_compressed})
add_dependencies(OrvanePackageContents OrvanePackageDocuments)
install(FILES ${_orvane_packaging_files}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${_orvane_doc_dir} COMPONENT orvane)
install(FILES ${CMAKE_BINARY_DIR}/packaging/orvanecli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT orvane)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "orvane-connect")
set(CPACK_PACKAGE_VENDOR "Orvane")
set(CPACK_PACKAGE_CONTACT "Orvane <support@orvane.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Orvane cloud drives: tray application, file-system daemon and orvanecli")
# The extended description, below the summary in the Description field (each line indented by CPack).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "OrvaneConnect mounts the user's Orvane cloud drives as folders (FUSE),
keeps chosen folders available offline and shows their state in the
tray and, through its module, in nautilus. orvanecli manages the drives
from the command line. A Python module, _fastclone, clones files for
Python code that runs beside the client.
.
Removing or purging the package leaves each user's own items: the
autostart and URL-scheme entries, the ~/.local/bin/orvanecli link, the
lines in mimeapps.list and the keyring item. Run OrvaneUninstaller
(/usr/lib/orvane-connect/OrvaneUninstaller) as each user before purging
to remove them.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "${ORVANE_PACKAGE_PREFIX}")
set(CPACK_DEB_COMPONENT_INSTALL OFF)
# Programs and libraries go in stripped: their debug information is not shipped.
set(CPACK_STRIP_FILES ON)
# The archive is compressed on every core (a test tree's package holds gigabytes of sanitized libraries).
set(CPACK_THREADS 0)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}")
# What the programs start or need beyond their libraries: fusermount3 for the mounts, pkexec for the
# administrator steps, the desktop's notification and Secret Service over D-Bus, cffi's backend for the
# import of _fastclone by Debian's python3.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fuse3, pkexec, dbus-user-session | dbus-x11, libsecret-1-0, python3, python3-cffi-backend")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "nautilus (>= 43), gnome-keyring")
include(CPack)
