# The native console program as a Debian package (`cpack -G DEB` in a native
# build): glyphwright-cli_<version>_amd64.deb with the program, its manual
# page and its library dependencies, found by dpkg-shlibdeps, plus those it
# opens itself; what --font needs is recommended.
install(TARGETS glyphwright-cli RUNTIME DESTINATION bin)

# Manual pages go compressed, as Debian installs them.
set(gw_man_page ${CMAKE_BINARY_DIR}/glyphwright-cli.1.gz)
add_custom_command(OUTPUT ${gw_man_page}
                   COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/docs/glyphwright-cli.1 > ${gw_man_page}
                   DEPENDS ${CMAKE_SOURCE_DIR}/docs/glyphwright-cli.1 VERBATIM)
add_custom_target(gw_man_page ALL DEPENDS ${gw_man_page})
install(FILES ${gw_man_page} DESTINATION share/man/man1)

# The browser page (scripts/build-web.sh makes it; scripts/build-package.sh
# passes it): /usr/share/glyphwright/glyphwright.html, opened in a browser.
set(GW_WEB_PAGE "" CACHE FILEPATH "The browser page the package carries (scripts/build-web.sh)")
if(GW_WEB_PAGE)
  install(FILES ${GW_WEB_PAGE} DESTINATION share/glyphwright)
endif()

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
# The libraries the program opens at run time, which dpkg-shlibdeps cannot
# see: the image library and its WebP loader (bitmaps, icons and the other
# formats). libpng and libjpeg are linked, so dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgdk-pixbuf-2.0-0, webp-pixbuf-loader")
# The default face's glyph table is built into the program; a face chosen
# with --font needs FreeType and fontconfig, and the faces themselves.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, fontconfig, libfreetype6, libfontconfig1")
set(CPACK_STRIP_FILES ON)
include(CPack)
