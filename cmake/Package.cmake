# `cmake --build build --target package` (or cpack in the build folder) makes a Debian
# package of what `cmake --install` installs, under /usr: corvale_VERSION_ARCH.deb.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvale)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "look inside archives without unpacking them")
set(CPACK_PACKAGE_DESCRIPTION [[
Corvale shows an archive as a folder tree (names, sizes, dates and kinds,
sortable, with a picture pane) and unpacks all of it or the items chosen.
It reads ZIP, 7z, RAR, tar and its compressed forms, single compressed
files, ISO images, cpio, XAR, CAB, ar and more. corvale-cli offers the
same engine to scripts: list, tree, cat and extract.]])
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVALE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# dpkg-shlibdeps works out the packages of the libraries we link; what the programs start or
# load by name it cannot see. Qt draws our SVG artwork and icons through the plug-ins of
# libqt6svg6, which nothing links. The preview reaches the application through the session
# bus, which a minimal system lacks (dbus-user-session is Debian's default provider), and the
# support link opens the browser through xdg-open. 7zz opens encrypted 7z archives, which
# libarchive lists but cannot decrypt, Qt's image plug-ins show WebP, TIFF and the like in
# the picture pane, and Qt's own translations speak the user's language in its dialogs (the
# folder panel): the rest works without them, so they are recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CORVALE_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, default-dbus-session-bus | dbus-session-bus, xdg-utils")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "7zip, qt6-image-formats-plugins, qt6-translations-l10n")
else()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "7zip")
endif()

# The session fragments in /etc are the package's configuration files: an admin's change to
# them is kept on upgrade, and purging takes them away.
list(TRANSFORM CORVALE_SESSION_SCRIPTS PREPEND "/etc/" OUTPUT_VARIABLE conffiles)
list(JOIN conffiles "\n" conffiles)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/conffiles CONTENT "${conffiles}\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package/conffiles)

# The package's version is the build's; Installed-Size is counted again after cpack.
configure_file(${CMAKE_CURRENT_LIST_DIR}/PackageVersion.cmake.in ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/InstalledSize.cmake)

include(CPack)
