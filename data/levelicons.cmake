# ---- Level icons. The level browser shows "<level path without extension>Icon.tga"
# beside each level: a 128 x 64 picture of the level, rendered here with the game's own
# renderer by tools/levelicons (offscreen, Mesa's software renderer) from the level
# folders and the pack of the game folder. They lie on disk beside the levels, not in the
# pack. The step runs again when a level, the pack or the tool changes.
# In a sanitizer build leak checks are off for this step: Mesa's software renderer keeps
# allocations until the process ends, which LeakSanitizer would report as a failed step.
#
# Without GL the tool writes no icons and says so in its status file, which the icon test
# reads to skip instead of failing.
set(TILTORA_LEVELICONS_STATUS "${CMAKE_CURRENT_BINARY_DIR}/levelicons-status.txt")
set(TILTORA_LEVELICONS_STATUS "${TILTORA_LEVELICONS_STATUS}" PARENT_SCOPE)
set(level_icons "")
foreach(level ${TILTORA_LEVEL_FILES})
    if(level MATCHES "\\.[lL][eE][vV]$")
        file(RELATIVE_PATH relative "${CMAKE_CURRENT_SOURCE_DIR}/levels" "${level}")
        string(REGEX REPLACE "\\.[^./]*$" "Icon.tga" icon "${relative}")
        list(APPEND level_icons "${TILTORA_GAME_DIR}/Levels/${icon}")
    endif()
endforeach()
add_custom_command(OUTPUT "${TILTORA_LEVELICONS_STATUS}"
    BYPRODUCTS ${level_icons}
    COMMAND "${CMAKE_COMMAND}" -E env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
        LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0
        $<TARGET_FILE:levelicons> "${TILTORA_GAME_DIR}" --status "${TILTORA_LEVELICONS_STATUS}"
    DEPENDS levelicons "${TILTORA_LEVELS_STAMP}" ${TILTORA_LEVEL_FILES} "${TILTORA_DATA_PACK}"
    COMMENT "Game data: level icons"
    VERBATIM)
add_custom_target(levelicondata ALL DEPENDS "${TILTORA_LEVELICONS_STATUS}")
add_dependencies(levelicondata levelfiles gamedata)
