# Where nautilus 43 loads its extension modules from: libnautilus-extension-4's extensiondir when its
# development files are installed, else Debian's folder for this architecture. The application checks
# the module there; the package installs it there.
if(NOT DEFINED ORVANE_NAUTILUS_EXTENSION_DIR)
  find_package(PkgConfig QUIET)
  set(_orvane_nautilus_dir "")
  if(PKG_CONFIG_FOUND)
    pkg_get_variable(_orvane_nautilus_dir libnautilus-extension-4 extensiondir)
  endif()
  if(NOT _orvane_nautilus_dir)
    if(CMAKE_LIBRARY_ARCHITECTURE)
      set(_orvane_nautilus_dir "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/nautilus/extensions-4")
    else()
      set(_orvane_nautilus_dir "/usr/lib/x86_64-linux-gnu/nautilus/extensions-4")
    endif()
  endif()
  set(ORVANE_NAUTILUS_EXTENSION_DIR "${_orvane_nautilus_dir}" CACHE PATH "nautilus extension module folder")
endif()
