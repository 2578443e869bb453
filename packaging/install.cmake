# What `cmake --install` puts where, and the Debian package made of it
# (`cpack -G DEB`). Every destination is relative to the prefix, so that a
# DESTDIR or a prefix in a temporary folder holds the whole install and
# nothing is written beside it.
include(GNUInstallDirs)

set(ASEVIEWER_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
# Folders made by the install are rwxr-xr-x whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS aseviewer aseinfo aseconvert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The references a user reads, with the pictures they show; their links
# stay as in the repository (README.md points into docs/).
install(FILES README.md ${ASEVIEWER_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "man" EXCLUDE)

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

# The changelog in Debian's form, where Debian looks for a package's own.
set(ASEVIEWER_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${ASEVIEWER_CHANGELOG}
  COMMAND gzip -9nc ${ASEVIEWER_PACKAGING_DIR}/changelog > ${ASEVIEWER_CHANGELOG}
  DEPENDS ${ASEVIEWER_PACKAGING_DIR}/changelog)
add_custom_target(changelog ALL DEPENDS ${ASEVIEWER_CHANGELOG})
install(FILES ${ASEVIEWER_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `cpack -G DEB` in the build folder: one .deb of everything above, under
# /usr, its dependencies read from the programs' libraries (dpkg-shlibdeps)
# and the font the overlay opens first.
# Packaging takes what is built: `cpack` does not build the whole tree
# first (nor does `make install`), so a package made while tests run
# leaves the build folder alone.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME aseviewer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the aseviewer authors")
set(ASEVIEWER_MAINTAINER "aseviewer maintainers <maintainers@users.noreply.c-seed-8e20e76f.example>"
    CACHE STRING "The Debian package's maintainer, Name <address>")
set(CPACK_PACKAGE_CONTACT ${ASEVIEWER_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for 3D models in the ASE text format")
set(CPACK_PACKAGE_DESCRIPTION "aseviewer shows a model exported as ASE (ASCII Scene Export)
turning in an OpenGL window: the whole scene as the modelling tool shows
it, with its textures, its animation and its cameras. It also draws
pictures of models and of folders of them. aseinfo checks a model file
with the same readers, and aseconvert writes it as glTF 2.0. A file
manager opens .ase files with the viewer and shows their thumbnails.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
