# panel_picture(<output .bmp>
#     PANEL <panel file> SECTION <WindowNN>   # whose gauges get a recess
#     SIZE <width>x<height>:<8 or 24>
#     BOARD metal|wood [ARCHED])
#
# A panel window's background picture, drawn by gauge-art from the panel
# file's own gauge lines and the gauges' artwork, so its recesses stand
# where the gauges do. The picture is a panel file's, not a module's: the
# caller makes a target depend on <output>.
function(panel_picture output)
    cmake_parse_arguments(PP "ARCHED" "PANEL;SECTION;SIZE;BOARD" "" ${ARGN})
    if(NOT PP_PANEL OR NOT PP_SECTION OR NOT PP_SIZE OR NOT PP_BOARD)
        message(FATAL_ERROR "panel_picture(${output}): PANEL, SECTION, SIZE and BOARD are needed")
    endif()
    set(shape "")
    if(PP_ARCHED)
        set(shape arched)
    endif()
    get_filename_component(name ${output} NAME)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${GAUGE_ART_PROGRAM} panel-background ${output} ${PP_SIZE} ${PP_PANEL} ${PP_SECTION} ${PP_BOARD} ${shape}
        DEPENDS ${GAUGE_ART_DEPENDS} ${PP_PANEL}
        COMMENT "Panel picture ${name}"
        VERBATIM)
endfunction()
