# Every third-party library the build links. scripts/setup installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(HARFBUZZ_SUBSET REQUIRED IMPORTED_TARGET harfbuzz-subset)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# Image codecs decoded directly (MuPDF handles BMP, GIF and JBIG2).
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)
# ISA-L's igzip: the page-image PNG writer's deflate.
pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
pkg_check_modules(OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
find_package(GIF REQUIRED)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET libcrypto)
# Clipper 6.4 (ClipperLib): polygon union, intersection and offsetting.
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)

# Debian ships MuPDF as static archives only; its .pc file lists the static
# dependencies, and the archives live in /usr/lib.
pkg_check_modules(MUPDF_STATIC REQUIRED mupdf)
find_library(MUPDF_LIB NAMES libmupdf.a mupdf PATHS /usr/lib REQUIRED)
find_library(MUPDF_THIRD_LIB NAMES libmupdf-third.a mupdf-third PATHS /usr/lib REQUIRED)
add_library(kr_mupdf INTERFACE)
execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --static --libs-only-l mupdf
                OUTPUT_VARIABLE _mupdf_libs OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(_mupdf_libs UNIX_COMMAND "${_mupdf_libs}")
list(REMOVE_ITEM _mupdf_libs -lmupdf -lmupdf-third)
target_link_libraries(kr_mupdf INTERFACE ${MUPDF_LIB} ${MUPDF_THIRD_LIB} ${_mupdf_libs}
                      PkgConfig::HARFBUZZ PkgConfig::FREETYPE)
target_include_directories(kr_mupdf SYSTEM INTERFACE ${MUPDF_STATIC_INCLUDE_DIRS})
# The CUPS client library, which the print core's printer control opens on
# first use (its headers only at build time; the printer tests and
# benchmarks link it). Debian's libcups2-dev has no pkg-config file, so
# CMake's own module finds it.
find_package(Cups REQUIRED)
