# What the emscripten projects of the tree (web/, bindings/js/) share: the
# language and warnings, their two inputs, checked, the version header, and
# zlib, libpng and libjpeg-turbo built for WebAssembly (cmake/build-deps.sh)
# as the imported libraries gw_png, gw_jpeg and gw_zlib. Included after
# project() with GW_ROOT set.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "${CMAKE_SOURCE_DIR} builds with emscripten: scripts/build-web.sh and scripts/build-js.sh")
endif()
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()
add_compile_options(-Wall -Wextra)
# WebAssembly SIMD (every current browser has it): the compiler vectorises the resampler and the cell walk.
add_compile_options(-msimd128)

set(GW_GLYPH_TABLE "" CACHE FILEPATH "The built-in glyph table source the native build generates")
set(GW_WASM_DEPS "" CACHE PATH "Prefix holding zlib, libpng and libjpeg-turbo built for WebAssembly")
foreach(required GW_GLYPH_TABLE GW_WASM_DEPS)
  if(NOT EXISTS "${${required}}")
    message(FATAL_ERROR "${required} '${${required}}' does not exist (scripts/common.sh gw_build_wasm_project sets it)")
  endif()
endforeach()

add_library(gw_png STATIC IMPORTED)
set_target_properties(gw_png PROPERTIES IMPORTED_LOCATION ${GW_WASM_DEPS}/lib/libpng16.a
                                        INTERFACE_INCLUDE_DIRECTORIES ${GW_WASM_DEPS}/include)
add_library(gw_jpeg STATIC IMPORTED)
set_target_properties(gw_jpeg PROPERTIES IMPORTED_LOCATION ${GW_WASM_DEPS}/lib/libjpeg.a
                                         INTERFACE_INCLUDE_DIRECTORIES ${GW_WASM_DEPS}/include)
add_library(gw_zlib STATIC IMPORTED)
set_target_properties(gw_zlib PROPERTIES IMPORTED_LOCATION ${GW_WASM_DEPS}/lib/libz.a)

configure_file(${GW_ROOT}/cmake/gw_version.h.in ${CMAKE_BINARY_DIR}/generated/gw_version.h @ONLY)
