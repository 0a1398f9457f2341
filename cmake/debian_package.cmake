# The native console program as a Debian package (`cpack -G DEB` in a native
# build): glyphwright-cli_<version>_amd64.deb with the program, its manual
# page and its library dependencies, found by dpkg-shlibdeps, plus those it
# opens itself and the default glyph face's font package.
install(TARGETS glyphwright-cli RUNTIME DESTINATION bin)

# Manual pages go compressed, as Debian installs them.
set(gw_man_page ${CMAKE_BINARY_DIR}/glyphwright-cli.1.gz)
add_custom_command(OUTPUT ${gw_man_page}
                   COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/docs/glyphwright-cli.1 > ${gw_man_page}
                   DEPENDS ${CMAKE_SOURCE_DIR}/docs/glyphwright-cli.1 VERBATIM)
add_custom_target(gw_man_page ALL DEPENDS ${gw_man_page})
install(FILES ${gw_man_page} DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glyphwright-cli)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Glyphwright developers <glyphwright@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture to text art converter that matches glyph shapes")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Turns a picture into text art by matching the shape of every 8 x 13 cell\n against the glyphs of a monospace face, not its brightness. Reads PNG,\n JPEG, Windows bitmap and icon files, GIF, TIFF, WebP; writes text, HTML\n or PNG.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The default glyph face, and the libraries the program opens at run time,
# which dpkg-shlibdeps cannot see: FreeType and fontconfig (when a glyph table
# is not cached), the image library and its WebP loader (bitmaps, icons and
# the other formats).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fontconfig, libfreetype6, libfontconfig1, libgdk-pixbuf-2.0-0, webp-pixbuf-loader")
set(CPACK_STRIP_FILES ON)
include(CPack)
