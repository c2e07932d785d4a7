# ---- Levels. The game reads its level folders from disk, under "Levels" in its working
# folder (the game folder), as a player's own folders would lie there; the hand-written
# texts under data/levels/ are copied there whenever one changes. Their solutions stay in
# the source tree (data/solutions/): the level browser makes a folder of every folder
# below "Levels", so nothing else may lie there.
file(GLOB_RECURSE TILTORA_LEVEL_FILES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/levels/*")
set(TILTORA_LEVELS_STAMP "${CMAKE_CURRENT_BINARY_DIR}/levels.stamp")
add_custom_command(OUTPUT "${TILTORA_LEVELS_STAMP}"
    COMMAND "${CMAKE_COMMAND}" -E copy_directory "${CMAKE_CURRENT_SOURCE_DIR}/levels"
        "${TILTORA_GAME_DIR}/Levels"
    COMMAND "${CMAKE_COMMAND}" -E touch "${TILTORA_LEVELS_STAMP}"
    DEPENDS ${TILTORA_LEVEL_FILES}
    COMMENT "Game data: level folders"
    VERBATIM)
add_custom_target(levelfiles ALL DEPENDS "${TILTORA_LEVELS_STAMP}")
