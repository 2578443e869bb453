# What `cmake --install` puts where, and the Debian package made of it
# (`cpack -G DEB`). Every destination is relative to the prefix, so that a
# DESTDIR or a prefix in a temporary folder holds the whole install and
# nothing is written beside it.
include(GNUInstallDirs)

set(ASEVIEWER_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS aseviewer aseinfo aseconvert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The references a user reads, with the pictures they show; their links
# stay as in the repository (README.md points into docs/).
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")

# The manual pages: the version, the font and the docs' place filled in,
# then compressed as man-db and Debian expect (-n: no time stamp, so the
# same source gives the same file).
set(ASEVIEWER_MAN_DIR ${PROJECT_BINARY_DIR}/packaging/man)
set(ASEVIEWER_MAN_PAGES)
foreach(program aseviewer aseinfo aseconvert)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${program}.1 ${ASEVIEWER_MAN_DIR}/${program}.1 @ONLY)
  add_custom_command(OUTPUT ${ASEVIEWER_MAN_DIR}/${program}.1.gz
    COMMAND gzip -9nkf ${program}.1
    WORKING_DIRECTORY ${ASEVIEWER_MAN_DIR}
    DEPENDS ${ASEVIEWER_MAN_DIR}/${program}.1)
  list(APPEND ASEVIEWER_MAN_PAGES ${ASEVIEWER_MAN_DIR}/${program}.1.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${ASEVIEWER_MAN_PAGES})
install(FILES ${ASEVIEWER_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The desktop: the entry that opens models with the viewer, its icon, the
# file type and the thumbnailer that draws a model's picture for a file
# manager. The databases they feed (mime, desktop, icon caches) are brought
# up to date by the package manager's triggers, not here.
install(FILES ${ASEVIEWER_PACKAGING_DIR}/aseviewer.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ASEVIEWER_PACKAGING_DIR}/aseviewer.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${ASEVIEWER_PACKAGING_DIR}/aseviewer.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${ASEVIEWER_PACKAGING_DIR}/aseviewer.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)

# bash completion, one script for the three programs under each one's name:
# bash-completion loads a command's file when it is first completed.
foreach(program aseviewer aseinfo aseconvert)
  install(FILES ${ASEVIEWER_PACKAGING_DIR}/completions/aseviewer.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()
