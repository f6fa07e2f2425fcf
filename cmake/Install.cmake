# `cmake --install` (and the package) copies the bundle into a folder of its own and links
# its programs, desktop entries and icons into the places where a shell and a desktop look.
# The bundle keeps its layout, so each program still finds its bundle through its own real
# path, and the links stay relative, so the installed tree can be moved as a whole.

# Its programs and the plug-in are installed by corvale_bundle_program and
# corvale_bundle_plugin; the rest of it is data made at configure time.
install(DIRECTORY "${CORVALE_BUNDLE_DIR}/share" DESTINATION "${CORVALE_INSTALL_BUNDLE_DIR}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Globbed at install time, after the rules above have run (policy CMP0082 keeps the order), so
# that a program or an icon added to the bundle is linked without a change here.
# The preview's entry is not linked: in the system's applications folder it would take part in
# the one list of handlers that update-desktop-database writes in the order of the entries'
# names, where GLib's first one is the default, and so take archives over from an archive
# manager. It stays in the bundle's own data folder with the cache of its types, and that
# folder is put last in every session's XDG_DATA_DIRS (below).
set(CORVALE_BUNDLE_ONLY share/applications/com.ostrevan.corvale.preview.desktop share/applications/mimeinfo.cache)
string(CONFIGURE [[
  set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  set(bundle "${prefix}/@CORVALE_INSTALL_BUNDLE_DIR@")
  set(bundle_only "@CORVALE_BUNDLE_ONLY@")
  foreach(place bin share/applications share/icons)
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${bundle}/${place}" "${bundle}/${place}/*")
    foreach(name ${found})
      list(FIND bundle_only "${place}/${name}" kept)
      if(NOT kept EQUAL -1)
        continue()
      endif()
      set(link "${prefix}/${place}/${name}")
      get_filename_component(folder "${link}" DIRECTORY)
      file(MAKE_DIRECTORY "${folder}")
      file(RELATIVE_PATH target "${folder}" "${bundle}/${place}/${name}")
      message(STATUS "Installing link: ${link} -> ${target}")
      file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
      # So that the install manifest names the links too, and removing what it lists leaves none.
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/${place}/${name}")
    endforeach()
  endforeach()
]] corvale_install_links @ONLY)
install(CODE "${corvale_install_links}")

# Every session gets the bundle's data folder at the end of XDG_DATA_DIRS: from systemd's user
# manager (environment.d), from login shells (profile.d) and from X sessions (Xsession.d), as
# other packages with data folders of their own do. Under /usr the shell fragments go to /etc,
# where the package keeps them as its configuration files (cmake/Package.cmake); under another
# prefix, to its etc/.
set(CORVALE_SESSION_SCRIPTS profile.d/corvale.sh X11/Xsession.d/70corvale)
set(CORVALE_SESSION_TEMPLATES "${PROJECT_SOURCE_DIR}/resources/session")
string(CONFIGURE [[
  set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(etc "/etc")
  else()
    set(etc "${CMAKE_INSTALL_PREFIX}/etc")
  endif()
  set(folder "${CMAKE_INSTALL_PREFIX}/@CORVALE_INSTALL_BUNDLE_DIR@/share")
  set(scripts "@CORVALE_SESSION_SCRIPTS@")
  list(GET scripts 0 profile)
  set(profile "${etc}/${profile}")
  set(files)
  foreach(script ${scripts})
    list(APPEND files "data-dirs.sh.in|${etc}/${script}")
  endforeach()
  list(APPEND files "data-dirs.conf.in|${CMAKE_INSTALL_PREFIX}/lib/environment.d/990-corvale.conf")
  foreach(pair ${files})
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 template)
    list(GET pair 1 file)
    message(STATUS "Installing: $ENV{DESTDIR}${file}")
    configure_file("@CORVALE_SESSION_TEMPLATES@/${template}" "$ENV{DESTDIR}${file}" @ONLY)
    file(CHMOD "$ENV{DESTDIR}${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
  endforeach()
]] corvale_install_session @ONLY)
install(CODE "${corvale_install_session}")

# The session bus starts the agent from a service file in the system's services folder, so
# that the preview's first Extract works before the application has ever been opened (its
# registration at launch still writes the user's own file, which wins for a bundle
# elsewhere). Exec= needs the installed path, so the file is written at install time from the
# bundle's job description, its program looked up in the installed bundle.
# The application's own service is there too: its desktop entry is DBusActivatable, so a
# launcher starts it through the bus.
set(CORVALE_SYSTEM_SERVICES "${CORVALE_BUNDLE_DIR}/share/corvale/com.ostrevan.corvale.agent.plist"
                            "${CORVALE_BUNDLE_DIR}/share/corvale/com.ostrevan.corvale.service")
string(CONFIGURE [[
  set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  set(bundle "${CMAKE_INSTALL_PREFIX}/@CORVALE_INSTALL_BUNDLE_DIR@")
  foreach(description @CORVALE_SYSTEM_SERVICES@)
    file(STRINGS "${description}" name REGEX "^Name=")
    file(STRINGS "${description}" exec REGEX "^Exec=")
    string(REGEX REPLACE "^Name=" "" name "${name}")
    string(REGEX MATCH "^Exec=([^ ]+)(.*)$" exec "${exec}")
    set(program "${CMAKE_MATCH_1}")
    set(arguments "${CMAKE_MATCH_2}")
    set(found "")
    foreach(folder bin libexec/corvale)
      if(EXISTS "$ENV{DESTDIR}${bundle}/${folder}/${program}")
        set(found "${bundle}/${folder}/${program}")
      endif()
    endforeach()
    if(name STREQUAL "" OR found STREQUAL "")
      message(FATAL_ERROR "${description}: no Name=, or its Exec= program is not in the installed bundle")
    endif()
    file(READ "${description}" text)
    string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=${found}${arguments}" text "${text}")
    set(service "${prefix}/share/dbus-1/services/${name}.service")
    message(STATUS "Installing: ${service}")
    file(WRITE "${service}" "${text}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/share/dbus-1/services/${name}.service")
  endforeach()
]] corvale_install_services @ONLY)
install(CODE "${corvale_install_services}")
