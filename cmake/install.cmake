# Installing the game: the programs in bin/, the game's data in share/quorbek-fight/ (where the
# installed program looks for it beside its own folder), and the desktop's launcher, icons,
# AppStream metadata and man pages. CPack turns the same into a .deb (scripts/package.sh).
include(GNUInstallDirs)
set(QF_APP_ID games.quorbek.fight)
set(QF_DIST ${PROJECT_SOURCE_DIR}/dist/linux)

install(TARGETS quorbek quorbek-ads RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quorbek-fight)
install(FILES ${QF_DIST}/${QF_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
file(GLOB QF_ICON_SIZES RELATIVE ${PROJECT_SOURCE_DIR}/assets/icons ${PROJECT_SOURCE_DIR}/assets/icons/*)
foreach(size ${QF_ICON_SIZES})
  install(FILES assets/icons/${size}/${QF_APP_ID}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()

# Files that carry the version are filled in at configure time.
foreach(file ${QF_APP_ID}.metainfo.xml quorbek.6 quorbek-ads.1)
  configure_file(${QF_DIST}/${file} ${PROJECT_BINARY_DIR}/dist/${file} @ONLY)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/dist/${QF_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/dist/quorbek.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_BINARY_DIR}/dist/quorbek-ads.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorbek-fight)
set(CPACK_PACKAGE_VENDOR "Quorbek Games")
set(CPACK_PACKAGE_CONTACT "Quorbek Games <games@quorbek.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Street-fighting game with sandboxed test ads")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)  # the build keeps its debug information; the package does not
# Not found by the library scan: the font the UI draws with, the OpenGL drivers, and the
# libraries opened at run time (cmake/dynamic_libraries.cmake), whose packages are those owning
# the files this build compiled against.
set(QF_PACKAGE_DEPENDS fonts-dejavu-core libgl1-mesa-dri)
find_program(QF_DPKG_QUERY dpkg-query)
foreach(library ${QF_LOADED_LIBRARIES})
  get_filename_component(file ${library} REALPATH)
  set(owner "")
  if(QF_DPKG_QUERY)
    execute_process(COMMAND ${QF_DPKG_QUERY} -S ${file} OUTPUT_VARIABLE owner ERROR_QUIET)
  endif()
  if(owner MATCHES "^([^:,]+)(:[^:]+)?: ")
    list(APPEND QF_PACKAGE_DEPENDS ${CMAKE_MATCH_1})
  else()
    message(WARNING "no Debian package found for ${file}: the .deb will not depend on it")
  endif()
endforeach()
list(REMOVE_DUPLICATES QF_PACKAGE_DEPENDS)
list(JOIN QF_PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
include(CPack)
