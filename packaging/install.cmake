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
