# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix thread
# model, which Qt and std::thread need).
#
#   cmake -G Ninja -S . -B build-win64 \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         [-DCF_WIN_PREFIX=/opt/chengfeng-win64]
#
# CF_WIN_PREFIX is the folder scripts/windows/build-deps.sh fills with the
# Windows builds of Qt, nettle/hogweed, libzip and GoogleTest (and links to
# the header-only msgpack-cxx and nlohmann-json). It can also come from the
# environment variable of the same name.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER   ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${TOOLCHAIN_PREFIX}-windres)
set(CMAKE_AR           /usr/bin/${TOOLCHAIN_PREFIX}-ar)
set(CMAKE_RANLIB       /usr/bin/${TOOLCHAIN_PREFIX}-ranlib)

if(NOT CF_WIN_PREFIX)
  if(NOT "$ENV{CF_WIN_PREFIX}" STREQUAL "")
    set(CF_WIN_PREFIX "$ENV{CF_WIN_PREFIX}")
  else()
    set(CF_WIN_PREFIX /opt/chengfeng-win64)
  endif()
endif()
set(CF_WIN_PREFIX "${CF_WIN_PREFIX}" CACHE PATH "Prefix holding the Windows builds of the dependencies")
# try_compile() projects read this file again: hand them the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CF_WIN_PREFIX)

# Windows libraries come from the prefix and from MinGW's own tree
# (zlib from libz-mingw-w64-dev), never from the Linux system; programs
# (moc, rcc, pkg-config, ...) are the Linux ones.
list(APPEND CMAKE_FIND_ROOT_PATH "${CF_WIN_PREFIX}" /usr/${TOOLCHAIN_PREFIX})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
list(APPEND CMAKE_PREFIX_PATH "${CF_WIN_PREFIX}")
list(REMOVE_DUPLICATES CMAKE_PREFIX_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must only see the Windows .pc files (nettle, hogweed, libzip).
set(_cf_pc_dirs "${CF_WIN_PREFIX}/lib/pkgconfig")
if(EXISTS /usr/${TOOLCHAIN_PREFIX}/lib/pkgconfig)
  string(APPEND _cf_pc_dirs ":/usr/${TOOLCHAIN_PREFIX}/lib/pkgconfig")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${_cf_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
unset(_cf_pc_dirs)

# The cross-built Qt takes moc, rcc and uic from the Linux Qt of the same
# version (Debian's qt6-base-dev-tools).
if(NOT QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "Host Qt for the cross build")
endif()
if(NOT QT_HOST_PATH_CMAKE_DIR AND EXISTS /usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "CMake packages of the host Qt")
endif()
