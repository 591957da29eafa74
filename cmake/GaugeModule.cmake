# gauge_module(): one declaration per module yields the real 32-bit `.gau`
# on the win32 target and a shared library on the native target.
#
#   gauge_module(<file name>
#       SOURCES <gauge sources>
#       BITMAPS <id>:<width>x<height>:<depth> ...   # resource bitmaps
#       DESCRIPTION "<file description>"             # names the host version
#       [FILE_VERSION <text>]                         # default 1.0.0
#       [DEFINITIONS <compile definitions>]           # for shared sources
#       [IMPORTS <library>(<entry> ...) ...]          # what the .gau imports, exactly
#       [SOUND]             # imports the click-sound library by ordinal
#       [LIBRARY_LOADER]    # reaches a library at run time (the compass)
#       [TEST_ONLY]         # a fixture module, never staged for shipping
#       [ARTWORK <module>]  # draw another module's artwork (default: its own)
#       [EXPORTS <names>])  # fixture modules only: other exports than the two
#
# Every declared module is recorded in the manifest that the packaging test
# checks the built files against, with its imports: each library the .gau
# imports and every entry it takes from it, by name or as #ordinal, and
# nothing else (`gauge-inspect --check`). SOUND stands for
# "FSSound.dll(#1 #7 #11 #14)", LIBRARY_LOADER for the four loader calls of
# KERNEL32.dll. A library is linked by its name: FSSound.dll the stand-in
# sound library, KERNEL32.dll kernel32 on win32 and the dynamic linker's
# library natively, WS2_32.dll ws2_32 on win32 (natively the sockets are
# the C library's).
#
# The bitmaps are drawn by gauge-art (art/) from the module's tables header,
# the one its code compiles, so a changed table redraws the face. A fixture
# without ARTWORK gets plain grey pictures of the declared sizes.

set(GAUGE_MANIFEST ${CMAKE_BINARY_DIR}/gauge_modules.manifest)
file(WRITE ${GAUGE_MANIFEST} "")

# The contact sheet of every shipped bitmap, for people to look at.
set(GAUGE_ART_DIR ${PROJECT_SOURCE_DIR}/build/art CACHE PATH "Contact sheet folder")

# gauge-art is a native program. The native tree builds it as one of its
# own; a cross build cannot run what it compiles, so the win32 tree builds
# it as a native project of its own inside its tree.
if(GAUGE_TARGET_WIN32)
    include(ExternalProject)
    set(GAUGE_ART_PROGRAM ${CMAKE_BINARY_DIR}/art-native/gauge-art)
    ExternalProject_Add(gauge_art_native
        SOURCE_DIR ${PROJECT_SOURCE_DIR}/art
        BINARY_DIR ${CMAKE_BINARY_DIR}/art-native
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
        INSTALL_COMMAND ""
        BUILD_ALWAYS TRUE
        BUILD_BYPRODUCTS ${GAUGE_ART_PROGRAM})
    set(GAUGE_ART_DEPENDS gauge_art_native ${GAUGE_ART_PROGRAM})
else()
    add_subdirectory(${PROJECT_SOURCE_DIR}/art ${CMAKE_BINARY_DIR}/art)
    set(GAUGE_ART_PROGRAM $<TARGET_FILE:gauge-art>)
    set(GAUGE_ART_DEPENDS gauge-art)
endif()

# The click sounds, in the tree and staged in the installable tree's SOUND
# folder, where the gauges name them.
set(GAUGE_SOUND_FILES ${CMAKE_BINARY_DIR}/sound/Kesk_Ravik_sw1.wav ${CMAKE_BINARY_DIR}/sound/Kesk_Ravik_sw2.wav)
add_custom_command(
    OUTPUT ${GAUGE_SOUND_FILES}
    COMMAND ${GAUGE_ART_PROGRAM} sounds ${CMAKE_BINARY_DIR}/sound
    DEPENDS ${GAUGE_ART_DEPENDS}
    COMMENT "Click sounds"
    VERBATIM)
set(stage_sounds "")
if(NOT GAUGE_SANITIZE)
    set(stage_sounds
        COMMAND ${CMAKE_COMMAND} -E make_directory ${GAUGE_DIST_DIR}/SOUND
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${GAUGE_SOUND_FILES} ${GAUGE_DIST_DIR}/SOUND/)
endif()
add_custom_target(click_sounds ALL ${stage_sounds} DEPENDS ${GAUGE_SOUND_FILES} VERBATIM)

# Flags of every module's code, both targets: no exceptions, RTTI or guard
# variables, so a module needs no runtime support.
set(GAUGE_CODE_FLAGS -fno-exceptions -fno-rtti -fno-threadsafe-statics
    -fno-stack-protector -Wall -Wextra -Werror)
if(GAUGE_TARGET_WIN32)
    # Doubles in SSE2 registers: IEEE binary64 whatever the x87 precision
    # mode the host leaves behind.
    # No loop turned into a call of memcpy or memset: a .gau links no C
    # runtime that would hold them.
    list(APPEND GAUGE_CODE_FLAGS -msse2 -mfpmath=sse -fno-asynchronous-unwind-tables
         -fno-ident -fno-tree-loop-distribute-patterns)
else()
    list(APPEND GAUGE_CODE_FLAGS -fvisibility=hidden -fvisibility-inlines-hidden)
endif()

function(gauge_module name)
    cmake_parse_arguments(GM "SOUND;LIBRARY_LOADER;TEST_ONLY" "DESCRIPTION;FILE_VERSION;ARTWORK"
                          "SOURCES;BITMAPS;DEFINITIONS;EXPORTS;IMPORTS" ${ARGN})
    if(NOT GM_EXPORTS)
        set(GM_EXPORTS ImportTable Linkage)
    endif()
    if(NOT GM_SOURCES)
        message(FATAL_ERROR "gauge_module(${name}): no SOURCES")
    endif()
    if(NOT GM_DESCRIPTION)
        message(FATAL_ERROR "gauge_module(${name}): no DESCRIPTION")
    endif()
    if(NOT GM_FILE_VERSION)
        set(GM_FILE_VERSION 1.0.0)
    endif()
    if(GM_SOUND)
        list(APPEND GM_IMPORTS "FSSound.dll(#1 #7 #11 #14)")
    endif()
    if(GM_LIBRARY_LOADER)
        list(APPEND GM_IMPORTS "KERNEL32.dll(FreeLibrary GetModuleHandleA GetProcAddress LoadLibraryA)")
    endif()
    set(import_libraries "")
    foreach(import IN LISTS GM_IMPORTS)
        string(REGEX MATCH "^([A-Za-z0-9_]+\\.dll)\\(([^ ()|,]+( [^ ()|,]+)*)\\)$" ok "${import}")
        if(NOT ok)
            message(FATAL_ERROR "gauge_module(${name}): bad import '${import}': expected <library>.dll(<entry> ...)")
        endif()
        string(TOUPPER "${CMAKE_MATCH_1}" library)
        if(NOT library MATCHES "^(FSSOUND|KERNEL32|WS2_32)\\.DLL$")
            message(FATAL_ERROR "gauge_module(${name}): import '${import}': no way to link ${CMAKE_MATCH_1} (FSSound.dll, KERNEL32.dll, WS2_32.dll)")
        endif()
        if(library IN_LIST import_libraries)
            message(FATAL_ERROR "gauge_module(${name}): ${CMAKE_MATCH_1} is imported twice")
        endif()
        list(APPEND import_libraries ${library})
    endforeach()

    # Bitmaps, drawn from the tables headers beside the module's sources.
    set(bitmap_dir ${CMAKE_BINARY_DIR}/bitmaps/${name})
    set(bitmap_files "")
    set(bitmap_ids "")
    foreach(spec IN LISTS GM_BITMAPS)
        string(REGEX MATCH "^(0x[1-9A-F][0-9A-F]*):([0-9]+)x([0-9]+):(8|24)$" ok "${spec}")
        if(NOT ok)
            message(FATAL_ERROR "gauge_module(${name}): bad bitmap '${spec}': expected 0x<ID in upper-case hex>:<width>x<height>:<8 or 24>")
        endif()
        list(APPEND bitmap_files ${bitmap_dir}/${CMAKE_MATCH_1}.bmp)
        list(APPEND bitmap_ids ${CMAKE_MATCH_1})
    endforeach()
    if(GM_BITMAPS)
        set(artwork ${name})
        if(GM_ARTWORK)
            set(artwork ${GM_ARTWORK})
        elseif(GM_TEST_ONLY)
            set(artwork --plain)
        endif()
        set(tables_headers "")
        foreach(source IN LISTS GM_SOURCES)
            get_filename_component(source_dir ${source} DIRECTORY BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
            file(GLOB headers ${source_dir}/*_tables.h)
            list(APPEND tables_headers ${headers})
        endforeach()
        list(REMOVE_DUPLICATES tables_headers)
        add_custom_command(
            OUTPUT ${bitmap_files}
            COMMAND ${GAUGE_ART_PROGRAM} bitmaps ${artwork} ${bitmap_dir} ${GM_BITMAPS}
            DEPENDS ${GAUGE_ART_DEPENDS} ${tables_headers}
            COMMENT "Bitmaps of ${name}"
            VERBATIM)
        if(NOT GM_TEST_ONLY)
            set_property(GLOBAL APPEND PROPERTY GAUGE_SHIPPED_BITMAPS ${bitmap_files})
        endif()
    endif()

    add_library(${name} SHARED ${GM_SOURCES})
    target_link_libraries(${name} PRIVATE gauge_framework)
    target_compile_options(${name} PRIVATE ${GAUGE_CODE_FLAGS})
    target_compile_definitions(${name} PRIVATE ${GM_DEFINITIONS})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})

    if(GAUGE_TARGET_WIN32)
        _gauge_module_win32(${name})
    else()
        _gauge_module_native(${name})
    endif()

    string(REPLACE ";" "," bitmaps_text "${GM_BITMAPS}")
    string(REPLACE ";" "," imports "${GM_IMPORTS}")
    # Last field: TRUE for a fixture, empty for a shipped module (the checker
    # skips a module whose field is not empty).
    set(test_only "")
    if(GM_TEST_ONLY)
        set(test_only TRUE)
    endif()
    file(APPEND ${GAUGE_MANIFEST}
         "${name}|${GM_DESCRIPTION}|${GM_FILE_VERSION}|${imports}|${bitmaps_text}|${test_only}\n")
    set_property(GLOBAL APPEND PROPERTY GAUGE_MODULES ${name})
    if(NOT GM_TEST_ONLY AND GM_BITMAPS)
        set_property(GLOBAL APPEND PROPERTY GAUGE_SHIPPED_MODULES ${name})
    endif()
endfunction()

# The .gau: resources, exports by name through a .def, no C runtime, and the
# library entry chosen explicitly.
macro(_gauge_module_win32 name)
    set(gen ${CMAKE_CURRENT_BINARY_DIR}/${name}.gen)
    set(rc_text "// Generated from the declaration of ${name}.\n")
    foreach(id IN LISTS bitmap_ids)
        string(APPEND rc_text "${id} BITMAP \"${bitmap_dir}/${id}.bmp\"\n")
    endforeach()
    string(REPLACE "." "," version_words "${GM_FILE_VERSION}")
    string(REGEX MATCHALL "," commas "${version_words}")
    list(LENGTH commas comma_count)
    while(comma_count LESS 3)
        string(APPEND version_words ",0")
        math(EXPR comma_count "${comma_count} + 1")
    endwhile()
    # The product's version is the release's (the VERSION file), the file's
    # the module's own, which the host reads.
    string(REPLACE "." "," product_words "${PROJECT_VERSION}")
    string(APPEND product_words ",0")
    string(APPEND rc_text
        "1 VERSIONINFO\n"
        "FILEVERSION ${version_words}\n"
        "PRODUCTVERSION ${product_words}\n"
        "FILEOS 0x4\nFILETYPE 0x2\n"
        "BEGIN\n"
        "  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040904B0\"\n    BEGIN\n"
        "      VALUE \"CompanyName\", \"Kesk Ravik panel project\"\n"
        "      VALUE \"FileDescription\", \"${GM_DESCRIPTION}\"\n"
        "      VALUE \"FileVersion\", \"${GM_FILE_VERSION}\"\n"
        "      VALUE \"InternalName\", \"${name}\"\n"
        "      VALUE \"LegalCopyright\", \"Free to use in any panel\"\n"
        "      VALUE \"OriginalFilename\", \"${name}.gau\"\n"
        "      VALUE \"ProductName\", \"Kesk Ravik panel gauges\"\n"
        "      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"\n"
        "    END\n  END\n"
        "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x409, 1200\n  END\n"
        "END\n")
    file(WRITE ${gen}/${name}.rc "${rc_text}")
    set(def_text "LIBRARY \"${name}.gau\"\nEXPORTS\n")
    foreach(export IN LISTS GM_EXPORTS)
        string(APPEND def_text "    ${export} DATA\n")
    endforeach()
    file(WRITE ${gen}/${name}.def "${def_text}")
    target_sources(${name} PRIVATE ${gen}/${name}.rc ${gen}/${name}.def)
    set_source_files_properties(${gen}/${name}.rc PROPERTIES OBJECT_DEPENDS "${bitmap_files}")
    set_target_properties(${name} PROPERTIES SUFFIX ".gau"
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules)
    # -s: no symbol table in the shipped file, which nothing reads; it was a
    # third of what a module carries beside its bitmaps.
    target_link_options(${name} PRIVATE -nostdlib -Wl,-e,_GaugeModuleEntry@12
                        -Wl,--no-insert-timestamp -s)
    if("FSSOUND.DLL" IN_LIST import_libraries)
        target_link_libraries(${name} PRIVATE fssound_import)
    endif()
    if("KERNEL32.DLL" IN_LIST import_libraries)
        target_link_libraries(${name} PRIVATE kernel32)
    endif()
    if("WS2_32.DLL" IN_LIST import_libraries)
        target_link_libraries(${name} PRIVATE ws2_32)
    endif()
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DMODULE=$<TARGET_FILE:${name}>
                -P ${PROJECT_SOURCE_DIR}/cmake/check_no_initialisers.cmake
        VERBATIM)
    if(NOT GM_TEST_ONLY)
        add_custom_command(TARGET ${name} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E make_directory ${GAUGE_DIST_DIR}/Gauges
            COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${name}>
                    ${GAUGE_DIST_DIR}/Gauges/
            VERBATIM)
    endif()
endmacro()

# The native module: the same sources as a shared library; its bitmaps are
# files beside it, in <module>.bitmaps/, named by resource id.
macro(_gauge_module_native name)
    set_target_properties(${name} PROPERTIES SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules)
    target_link_options(${name} PRIVATE -Wl,-Bsymbolic)
    if(NOT GAUGE_SANITIZE)
        # A sanitized module takes its runtime from the program that loads it.
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    if("FSSOUND.DLL" IN_LIST import_libraries)
        target_link_libraries(${name} PRIVATE FSSound)
    endif()
    if("KERNEL32.DLL" IN_LIST import_libraries)
        target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
    endif()
    if(GM_BITMAPS)
        add_custom_target(${name}_bitmaps ALL
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/modules/${name}.bitmaps
            COMMAND ${CMAKE_COMMAND} -E copy_if_different ${bitmap_files}
                    ${CMAKE_BINARY_DIR}/modules/${name}.bitmaps/
            DEPENDS ${bitmap_files}
            VERBATIM)
        add_dependencies(${name} ${name}_bitmaps)
    endif()
endmacro()

# The contact sheet, once every module is declared: natively, from the
# bitmap files the build wrote, at full size and at the README's size.
function(_gauge_contact_sheet)
    get_property(modules GLOBAL PROPERTY GAUGE_SHIPPED_MODULES)
    get_property(bitmaps GLOBAL PROPERTY GAUGE_SHIPPED_BITMAPS)
    if(NOT modules)
        return()
    endif()
    add_custom_command(
        OUTPUT ${GAUGE_ART_DIR}/contact_sheet.png ${GAUGE_ART_DIR}/contact_sheet_small.png
        COMMAND ${CMAKE_COMMAND} -E make_directory ${GAUGE_ART_DIR}
        COMMAND ${GAUGE_ART_PROGRAM} contact-sheet ${GAUGE_ART_DIR}/contact_sheet.png 0.5
                ${CMAKE_BINARY_DIR}/bitmaps ${modules}
        COMMAND ${GAUGE_ART_PROGRAM} contact-sheet ${GAUGE_ART_DIR}/contact_sheet_small.png 0.3
                ${CMAKE_BINARY_DIR}/bitmaps ${modules}
        DEPENDS ${GAUGE_ART_DEPENDS} ${bitmaps}
        COMMENT "Contact sheet"
        VERBATIM)
    add_custom_target(contact_sheet ALL DEPENDS ${GAUGE_ART_DIR}/contact_sheet.png)
endfunction()
if(NOT GAUGE_TARGET_WIN32 AND NOT GAUGE_SANITIZE)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _gauge_contact_sheet)
endif()
