# The renderer's libraries: pixman (compositing) and libpng (with zlib).
#
# Natively they come from the distribution (libpixman-1-dev, libpng-dev).
# Debian has no i686-mingw packages of them, so the win32 tree builds them
# from Debian's own source tarballs, each checked against the sha256 pinned
# below before it is unpacked, once, into build/third_party/<target>/; a
# later configure finds the stamp and costs nothing. Where the native pixman
# package is missing, the same tarball is built for the native target too.
#
# Defines the imported target pixel_libraries.

set(GAUGE_THIRD_PARTY_DIR ${PROJECT_SOURCE_DIR}/build/third_party CACHE PATH
    "Cache of the renderer's libraries built from source")
set(GAUGE_DEBIAN_POOL http://deb.debian.org/debian/pool/main)

#          name     file                              sha256 (as in Debian's .dsc)
set(_pixman pixman  p/pixman/pixman_0.42.2.orig.tar.gz
    ea1480efada2fd948bc75366f7c349e1c96d3297d09a3fe62626e38e234a625e)
set(_zlib   zlib    z/zlib/zlib_1.2.13.dfsg.orig.tar.bz2
    71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1)
set(_libpng libpng  libp/libpng1.6/libpng1.6_1.6.39.orig.tar.gz
    a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441)

# Fetches (unless cached) and checks one tarball, unpacks it into
# <work>/<name>-src and returns that folder in <out>.
function(_pixel_fetch spec work out)
    list(GET spec 0 name)
    list(GET spec 1 pool_path)
    list(GET spec 2 sha256)
    get_filename_component(file ${pool_path} NAME)
    set(archive ${GAUGE_THIRD_PARTY_DIR}/downloads/${file})
    if(EXISTS ${archive})
        file(SHA256 ${archive} actual)
        if(NOT actual STREQUAL sha256)
            file(REMOVE ${archive})
        endif()
    endif()
    if(NOT EXISTS ${archive})
        message(STATUS "Fetching ${file}")
        file(DOWNLOAD ${GAUGE_DEBIAN_POOL}/${pool_path} ${archive}.part STATUS status TLS_VERIFY ON)
        list(GET status 0 code)
        if(NOT code EQUAL 0)
            file(REMOVE ${archive}.part)
            message(FATAL_ERROR "${file}: download from ${GAUGE_DEBIAN_POOL}/${pool_path} failed: ${status}")
        endif()
        file(RENAME ${archive}.part ${archive})
    endif()
    # Nothing downloaded is unpacked, let alone run, before it is checked.
    file(SHA256 ${archive} actual)
    if(NOT actual STREQUAL sha256)
        file(REMOVE ${archive})
        message(FATAL_ERROR "${file}: sha256 is ${actual}, expected ${sha256}: the file was removed")
    endif()
    file(REMOVE_RECURSE ${work}/${name}-src ${work}/unpack)
    file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${work}/unpack)
    file(GLOB top LIST_DIRECTORIES true ${work}/unpack/*)
    file(RENAME ${top} ${work}/${name}-src)
    file(REMOVE_RECURSE ${work}/unpack)
    set(${out} ${work}/${name}-src PARENT_SCOPE)
endfunction()

# Parallel jobs of the one-off builds: the machine's cores, at most 6 (the
# machine may be shared).
function(_pixel_jobs out)
    cmake_host_system_information(RESULT cores QUERY NUMBER_OF_PHYSICAL_CORES)
    if(cores GREATER 6)
        set(cores 6)
    endif()
    set(${out} ${cores} PARENT_SCOPE)
endfunction()

function(_pixel_run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result}):\n${output}")
    endif()
endfunction()

# Builds pixman as a static library into <prefix>: its own configure, only
# the library's folder (no tests or demos).
function(_pixel_build_pixman prefix host cc)
    set(stamp ${prefix}/pixman.done)
    list(GET _pixman 2 sha256)
    if(EXISTS ${stamp})
        file(READ ${stamp} done)
        if(done STREQUAL sha256)
            return()
        endif()
    endif()
    message(STATUS "Building pixman into ${prefix} (once)")
    set(work ${prefix}/work)
    _pixel_fetch("${_pixman}" ${work} src)
    set(host_args "")
    if(host)
        set(host_args --host=${host})
    endif()
    _pixel_run("pixman's configure" ${CMAKE_COMMAND} -E chdir ${src} env CC=${cc} CFLAGS=-O2
        ./configure ${host_args} --prefix=${prefix} --disable-shared --enable-static --with-pic
        --disable-gtk --disable-libpng --disable-openmp)
    _pixel_jobs(cores)
    _pixel_run("pixman's build" make -C ${src}/pixman -j${cores} install)
    file(REMOVE_RECURSE ${work})
    file(WRITE ${stamp} ${sha256})
endfunction()

# zlib and libpng as static libraries into <prefix>, for the cross target.
function(_pixel_build_png prefix)
    set(stamp ${prefix}/libpng.done)
    list(GET _zlib 2 zlib_sha256)
    list(GET _libpng 2 png_sha256)
    if(EXISTS ${stamp})
        file(READ ${stamp} done)
        if(done STREQUAL "${zlib_sha256} ${png_sha256}")
            return()
        endif()
    endif()
    message(STATUS "Building zlib and libpng into ${prefix} (once)")
    set(work ${prefix}/work)
    _pixel_jobs(cores)
    _pixel_fetch("${_zlib}" ${work} zlib_src)
    # zlib's sources compiled one by one (Debian's tarball has no Windows
    # makefile); its configure does not know the cross compiler.
    set(objects "")
    foreach(source adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate
                   inftrees trees uncompr zutil)
        _pixel_run("zlib's ${source}.c" ${CMAKE_C_COMPILER} -O2 -c ${zlib_src}/${source}.c
            -o ${zlib_src}/${source}.o)
        list(APPEND objects ${zlib_src}/${source}.o)
    endforeach()
    file(MAKE_DIRECTORY ${prefix}/lib ${prefix}/include)
    file(REMOVE ${prefix}/lib/libz.a)
    _pixel_run("zlib's library" ${CMAKE_AR} rcs ${prefix}/lib/libz.a ${objects})
    file(COPY ${zlib_src}/zlib.h ${zlib_src}/zconf.h DESTINATION ${prefix}/include)
    _pixel_fetch("${_libpng}" ${work} png_src)
    _pixel_run("libpng's configure" ${CMAKE_COMMAND} -S ${png_src} -B ${work}/png-build -G Ninja
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX=${prefix} -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF
        -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON
        -DSKIP_INSTALL_FILES=ON -DZLIB_LIBRARY=${prefix}/lib/libz.a -DZLIB_INCLUDE_DIR=${prefix}/include
        -DCMAKE_FIND_ROOT_PATH=${prefix})
    _pixel_run("libpng's build" ${CMAKE_COMMAND} --build ${work}/png-build --target install -j ${cores})
    file(REMOVE_RECURSE ${work})
    file(WRITE ${stamp} "${zlib_sha256} ${png_sha256}")
endfunction()

add_library(pixel_libraries INTERFACE IMPORTED GLOBAL)
if(GAUGE_TARGET_WIN32)
    set(prefix ${GAUGE_THIRD_PARTY_DIR}/i686-w64-mingw32)
    _pixel_build_pixman(${prefix} i686-w64-mingw32 ${CMAKE_C_COMPILER})
    _pixel_build_png(${prefix})
    target_include_directories(pixel_libraries INTERFACE ${prefix}/include/pixman-1 ${prefix}/include)
    target_link_libraries(pixel_libraries INTERFACE ${prefix}/lib/libpixman-1.a ${prefix}/lib/libpng16.a
                          ${prefix}/lib/libz.a)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(GAUGE_PNG REQUIRED IMPORTED_TARGET libpng16)
    pkg_check_modules(GAUGE_PIXMAN QUIET IMPORTED_TARGET pixman-1)
    if(GAUGE_PIXMAN_FOUND)
        target_link_libraries(pixel_libraries INTERFACE PkgConfig::GAUGE_PIXMAN)
    else()
        message(STATUS "pixman-1 not installed (libpixman-1-dev): building it from Debian's source")
        set(prefix ${GAUGE_THIRD_PARTY_DIR}/native)
        _pixel_build_pixman(${prefix} "" ${CMAKE_C_COMPILER})
        target_include_directories(pixel_libraries INTERFACE ${prefix}/include/pixman-1)
        target_link_libraries(pixel_libraries INTERFACE ${prefix}/lib/libpixman-1.a)
    endif()
    target_link_libraries(pixel_libraries INTERFACE PkgConfig::GAUGE_PNG m)
endif()
