# Runs two programs and fails unless both succeed and print the same lines, at
# least MIN_LINES of them. -DFIRST=<command;args> -DSECOND=<command;args>
# -DMIN_LINES=<n>, each command a CMake list. Lines may end in CR LF, as a
# Windows program's standard output gives them.
foreach(side FIRST SECOND)
    execute_process(COMMAND ${${side}} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${${side}} failed (${status}):\n${errors}")
    endif()
    string(REPLACE "\r\n" "\n" output "${output}")
    set(${side}_OUTPUT "${output}")
endforeach()
message(STATUS "${FIRST}:\n${FIRST_OUTPUT}")
if(NOT FIRST_OUTPUT STREQUAL SECOND_OUTPUT)
    message(FATAL_ERROR "${SECOND} printed otherwise:\n${SECOND_OUTPUT}")
endif()
string(REGEX MATCHALL "\n" lines "${FIRST_OUTPUT}")
list(LENGTH lines count)
if(count LESS MIN_LINES)
    message(FATAL_ERROR "only ${count} lines printed, ${MIN_LINES} expected")
endif()
