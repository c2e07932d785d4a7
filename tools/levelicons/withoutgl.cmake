# Runs levelicons on a one-level game folder with SDL's dummy video driver (no GL) and
# checks what a machine without GL gets: one line saying so, exit status 0, a status
# line for the tests, and no icon.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/game/Levels")
file(COPY "${LEVEL}" DESTINATION "${SCRATCH}/game/Levels")

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
        "${TOOL}" "${SCRATCH}/game" --status "${SCRATCH}/status.txt"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "exit status ${result}, want 0\n${output}${errors}")
endif()
if(NOT output MATCHES "^levelicons: no GL context \\([^)\n]+\\): level icons not rendered\n$")
    message(FATAL_ERROR "want one line saying there is no GL, got:\n${output}")
endif()
file(READ "${SCRATCH}/status.txt" status)
if(NOT status MATCHES "^no-gl ")
    message(FATAL_ERROR "status file: ${status}")
endif()
file(GLOB icons "${SCRATCH}/game/Levels/*Icon.tga")
if(icons)
    message(FATAL_ERROR "icons written without GL: ${icons}")
endif()
