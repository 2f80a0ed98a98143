# `make install` (cmake --install): the player, its system folder, the
# guide, a desktop entry, the project file's MIME type and a manual page
# written from the program's --help.
include(GNUInstallDirs)
install(TARGETS zarvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compiled-class cache of a played source tree is no part of it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/system/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zarvo-player/system
  PATTERN Temp EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zarvo-player)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zarvo-player.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zarvo-player.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/zarvo.1
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-man $<TARGET_FILE:zarvo> ${PROJECT_VERSION} ${PROJECT_BINARY_DIR}/zarvo.1
  DEPENDS zarvo ${PROJECT_SOURCE_DIR}/scripts/make-man
  VERBATIM)
add_custom_target(zarvo_man ALL DEPENDS ${PROJECT_BINARY_DIR}/zarvo.1)
install(FILES ${PROJECT_BINARY_DIR}/zarvo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
