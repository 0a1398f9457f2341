# The native Debian packages (`cpack -G DEB` in a native build), one for each
# install component:
#   glyphwright-cli_<version>_amd64.deb      the program, its manual page and the page (cli)
#   libglyphwright1_<version>_amd64.deb      the shared library (library, lib/CMakeLists.txt)
#   libglyphwright-dev_<version>_amd64.deb   its header, pkg-config and CMake files (development)
# Library dependencies are found by dpkg-shlibdeps, plus those the code opens
# itself; what --font (a face) needs is recommended.
install(TARGETS glyphwright-cli RUNTIME DESTINATION bin COMPONENT cli)

# Manual pages go compressed, as Debian installs them.
set(gw_man_page ${CMAKE_BINARY_DIR}/glyphwright-cli.1.gz)
add_custom_command(OUTPUT ${gw_man_page}
                   COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/docs/glyphwright-cli.1 > ${gw_man_page}
                   DEPENDS ${CMAKE_SOURCE_DIR}/docs/glyphwright-cli.1 VERBATIM)
add_custom_target(gw_man_page ALL DEPENDS ${gw_man_page})
install(FILES ${gw_man_page} DESTINATION share/man/man1 COMPONENT cli)

# The browser page (scripts/build-web.sh makes it; scripts/build-package.sh
# passes it): /usr/share/glyphwright/glyphwright.html, opened in a browser.
set(GW_WEB_PAGE "" CACHE FILEPATH "The browser page the package carries (scripts/build-web.sh)")
if(GW_WEB_PAGE)
  install(FILES ${GW_WEB_PAGE} DESTINATION share/glyphwright COMPONENT cli)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli library development)
set(CPACK_PACKAGE_NAME glyphwright)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Glyphwright developers <glyphwright@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The libraries the code opens at run time, which dpkg-shlibdeps cannot
# see: the image library and its WebP loader (bitmaps, icons and the other
# formats). libpng and libjpeg are linked, so dpkg-shlibdeps finds them.
set(gw_opened_libraries "libgdk-pixbuf-2.0-0, webp-pixbuf-loader")
# The default face's glyph table is built in; a face chosen by name or file
# needs FreeType and fontconfig, and the faces themselves.
# Moving pictures: FFmpeg's libraries (video, GIF and APNG frames) and
# libwebpdemux (animated WebP), opened when a moving picture is read.
set(gw_moving_libraries "libavformat59, libavcodec59, libswscale6, libavutil57, libwebpdemux2")
set(gw_face_libraries "fonts-dejavu-core, fontconfig, libfreetype6, libfontconfig1")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME glyphwright-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "${gw_opened_libraries}, ${gw_moving_libraries}")
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS ${gw_face_libraries})
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "picture to text art converter that matches glyph shapes\nTurns a picture into text art by matching the shape of every 8 x 13 cell\nagainst the glyphs of a monospace face, not its brightness. Reads PNG,\nJPEG, Windows bitmap and icon files, GIF, TIFF, WebP and, frame by\nframe, animations and videos; writes text, HTML or PNG, plays moving\npictures in the terminal and records them as asciicast files or pages.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libglyphwright1)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS ${gw_opened_libraries})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_RECOMMENDS ${gw_face_libraries})
# A shlibs file for the packages built on it, and ldconfig run on install.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
    "library turning pictures into text art by matching glyph shapes\nThe engine of glyphwright-cli as a C library: glyph sets, conversion\noptions, pictures from files or memory, caller pixels, art cells and the\ntext, ANSI, HTML and PNG formats.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libglyphwright-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libglyphwright1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "library turning pictures into text art: development files\nThe header glyphwright.h, the link to the shared library, pkg-config's\nglyphwright.pc and CMake's package (find_package(Glyphwright)).")
include(CPack)
