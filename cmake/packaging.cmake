# The release archive: `cpack` in a Windows build folder makes
# glyphwright-<version>-win32.zip (i686) or -win64.zip (x86_64) holding the
# two programs, the browser page, the user guide, the licence and the
# third-party notices.

# The notices are assembled from the licences of the very library sources and
# packages that were linked (cmake/third_party_notices.py).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(DEFINED ENV{GW_DEPS_SRC})
  set(GW_NOTICE_SOURCES $ENV{GW_DEPS_SRC})
else()
  set(GW_NOTICE_SOURCES ${CMAKE_SOURCE_DIR}/build/deps/src)
endif()
find_file(GW_ZLIB_HEADER zlib.h REQUIRED)
set(GW_NOTICES ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
add_custom_command(
  OUTPUT ${GW_NOTICES}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/third_party_notices.py
          --out ${GW_NOTICES} --deps-include ${GW_PNG_INCLUDE} --sources ${GW_NOTICE_SOURCES}
          --zlib-header ${GW_ZLIB_HEADER} --compiler-version ${CMAKE_CXX_COMPILER_VERSION}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/third_party_notices.py ${GW_PNG_INCLUDE}/png.h
  COMMENT "Third-party notices"
  VERBATIM)
add_custom_target(gw_notices ALL DEPENDS ${GW_NOTICES})

# Windows users open text files in Notepad: the guide and the licence get CR LF.
configure_file(${CMAKE_SOURCE_DIR}/docs/user-guide.txt ${CMAKE_BINARY_DIR}/release/README.txt NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/release/LICENSE.txt NEWLINE_STYLE CRLF)

install(TARGETS glyphwright glyphwright-cli RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/release/README.txt ${CMAKE_BINARY_DIR}/release/LICENSE.txt ${GW_NOTICES}
        DESTINATION .)
# The browser page, made by scripts/build-web.sh before the archive is.
set(GW_WEB_PAGE ${CMAKE_SOURCE_DIR}/build/web/glyphwright.html CACHE FILEPATH
    "The browser page the archive carries (scripts/build-web.sh)")
install(FILES ${GW_WEB_PAGE} DESTINATION .)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(GW_RELEASE_PLATFORM win32)
else()
  set(GW_RELEASE_PLATFORM win64)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME glyphwright)
set(CPACK_PACKAGE_VENDOR "The Glyphwright developers")
set(CPACK_PACKAGE_FILE_NAME glyphwright-${PROJECT_VERSION}-${GW_RELEASE_PLATFORM})
# Unpacked, the files sit in one folder named like the archive.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Only the release files: the tests install nothing, and googletest (built
# with them) must not either.
set(INSTALL_GTEST OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
