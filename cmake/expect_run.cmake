# Runs one command for a test and checks why it ended: its exit status, and
# that what it printed (standard output and error together) matches each
# pattern given. A test marked only to fail passes on any non-zero exit, a
# missing module or a scenario that does not parse included; this one
# passes only for the reason it names.
#
#   cmake -DEXPECT_EXIT=N [-DEXPECT_OUTPUTS=K -DEXPECT_OUTPUT_1=REGEX ...] -P expect_run.cmake -- COMMAND ARG...
#
# A pattern is a CMake regular expression; the two characters \n in it stand
# for a line break. Line breaks are compared as \n on every target.
set(command)
set(after_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
    if(after_separator)
        list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(after_separator TRUE)
    endif()
endforeach()
if(NOT command)
    message(FATAL_ERROR "expect_run: no command after --")
endif()
if(NOT DEFINED EXPECT_EXIT)
    message(FATAL_ERROR "expect_run: EXPECT_EXIT is not set")
endif()

execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REPLACE "\r\n" "\n" output "${output}")
message("${output}")

set(wrong)
if(NOT status STREQUAL EXPECT_EXIT)
    string(APPEND wrong "exit status ${status}, expected ${EXPECT_EXIT}\n")
endif()
if(DEFINED EXPECT_OUTPUTS AND EXPECT_OUTPUTS GREATER 0)
    foreach(i RANGE 1 ${EXPECT_OUTPUTS})
        string(REPLACE "\\n" "\n" pattern "${EXPECT_OUTPUT_${i}}")
        if(NOT output MATCHES "${pattern}")
            string(APPEND wrong "the output does not match: ${EXPECT_OUTPUT_${i}}\n")
        endif()
    endforeach()
endif()
if(wrong)
    message(FATAL_ERROR "${wrong}")
endif()
