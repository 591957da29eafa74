# Copies of the modules for tiles 1 .. TILES-1: each module file copied as
# <module>_<tile>.so (a copy, so that the loader maps it afresh), its
# bitmaps folder linked as <module>_<tile>.bitmaps.
file(MAKE_DIRECTORY ${COPIES})
math(EXPR last "${TILES} - 1")
string(REGEX REPLACE "[|]$" "" module_files "${MODULES}")
string(REPLACE "|" ";" module_files "${module_files}")
foreach(module_file IN LISTS module_files)
    get_filename_component(dir ${module_file} DIRECTORY)
    get_filename_component(name ${module_file} NAME_WE)
    foreach(tile RANGE 1 ${last})
        file(COPY_FILE ${module_file} ${COPIES}/${name}_${tile}.so ONLY_IF_DIFFERENT)
        set(link ${COPIES}/${name}_${tile}.bitmaps)
        if(NOT IS_SYMLINK ${link})
            file(CREATE_LINK ${dir}/${name}.bitmaps ${link} SYMBOLIC)
        endif()
    endforeach()
endforeach()
