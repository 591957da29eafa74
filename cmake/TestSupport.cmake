# GoogleTest from the distribution's sources, built with whichever compiler
# this tree uses, so one test suite runs natively and under Wine.
set(GAUGE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${GAUGE_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${GAUGE_GTEST_SOURCE}: run scripts/setup.sh")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
if(GAUGE_TARGET_WIN32)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
endif()
add_subdirectory(${GAUGE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Where test programs find the modules, as a path the program's own platform
# understands (Wine maps the Unix root to drive Z:).
if(GAUGE_TARGET_WIN32)
    set(GAUGE_TEST_PATH_PREFIX "Z:")
    set(GAUGE_MODULE_SUFFIX ".gau")
    set(GAUGE_LIBRARY_SUFFIX ".dll")
else()
    set(GAUGE_TEST_PATH_PREFIX "")
    set(GAUGE_MODULE_SUFFIX ".so")
    set(GAUGE_LIBRARY_SUFFIX ".so")
endif()

# gauge_test(<name> SOURCES ... [LIBRARIES ...] [DEPENDS ...] [ENVIRONMENT ...])
# A GoogleTest program, run by ctest natively or under Wine.
function(gauge_test name)
    cmake_parse_arguments(GT "" "" "SOURCES;LIBRARIES;DEPENDS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${GT_SOURCES})
    target_link_libraries(${name} PRIVATE gtest_main ${GT_LIBRARIES})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Werror)
    target_compile_definitions(${name} PRIVATE
        GAUGE_MODULE_DIR="${GAUGE_TEST_PATH_PREFIX}${CMAKE_BINARY_DIR}/modules"
        GAUGE_MODULE_SUFFIX="${GAUGE_MODULE_SUFFIX}"
        GAUGE_LIBRARY_SUFFIX="${GAUGE_LIBRARY_SUFFIX}"
        GAUGE_STAND_IN_DIR="${GAUGE_TEST_PATH_PREFIX}${CMAKE_BINARY_DIR}/stand_ins"
        GAUGE_TEST_WORK_DIR="${GAUGE_TEST_PATH_PREFIX}${CMAKE_BINARY_DIR}/test_work/${name}")
    if(GAUGE_TARGET_WIN32)
        target_link_options(${name} PRIVATE -static)
    endif()
    if(GT_DEPENDS)
        add_dependencies(${name} ${GT_DEPENDS})
    endif()
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test_work/${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/test_work/${name}
        ENVIRONMENT "${GT_ENVIRONMENT}")
endfunction()

# gauge_scenario_tests(<prefix> <folder>)
# Each scenario file in <folder> run through the gauge-host command line
# on the target's own modules (the win32 test runs gauge-host.exe under
# Wine, with Wine paths), as the test <prefix>_<scenario>.
function(gauge_scenario_tests prefix folder)
    file(GLOB scenarios ${folder}/*.scn)
    foreach(scenario IN LISTS scenarios)
        get_filename_component(scenario_name ${scenario} NAME_WE)
        add_test(NAME ${prefix}_${scenario_name}
                 COMMAND gauge-host --modules ${GAUGE_TEST_PATH_PREFIX}${CMAKE_BINARY_DIR}/modules
                         ${GAUGE_TEST_PATH_PREFIX}${scenario})
        set_tests_properties(${prefix}_${scenario_name} PROPERTIES WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endforeach()
endfunction()

# gauge_command_test(<name> EXIT <status> [OUTPUT <regex> ...] [WORKING_DIRECTORY <dir>]
#                    COMMAND <program or target> <arg> ...)
# A command-line test that passes only when the program ends with the exit
# status given and prints what each pattern names (expect_run.cmake); a
# target of this tree runs under Wine in the win32 tree.
function(gauge_command_test name)
    cmake_parse_arguments(CT "" "EXIT;WORKING_DIRECTORY" "OUTPUT;COMMAND" ${ARGN})
    if(NOT DEFINED CT_EXIT OR NOT CT_COMMAND)
        message(FATAL_ERROR "gauge_command_test(${name}): EXIT and COMMAND are needed")
    endif()
    list(POP_FRONT CT_COMMAND program)
    if(TARGET ${program})
        set(run $<TARGET_FILE:${program}>)
        if(CMAKE_CROSSCOMPILING_EMULATOR)
            set(run ${CMAKE_CROSSCOMPILING_EMULATOR} ${run})
        endif()
    else()
        set(run ${program})
    endif()
    set(patterns)
    set(count 0)
    foreach(pattern IN LISTS CT_OUTPUT)
        math(EXPR count "${count} + 1")
        list(APPEND patterns "-DEXPECT_OUTPUT_${count}=${pattern}")
    endforeach()
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -DEXPECT_EXIT=${CT_EXIT} -DEXPECT_OUTPUTS=${count} ${patterns}
                     -P ${PROJECT_SOURCE_DIR}/cmake/expect_run.cmake -- ${run} ${CT_COMMAND})
    if(CT_WORKING_DIRECTORY)
        set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${CT_WORKING_DIRECTORY})
    endif()
endfunction()
