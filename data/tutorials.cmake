# ---- The tutorials' store. "Levels\tutorials.replayDB" holds the demonstration replays
# of the three tutorial levels, entry i for tutorial i, written from their recorded
# solutions by tools/tutorialstore with the game's own store code. It goes into the pack
# (the game finds it there through the file system, never writing to it).
set(TILTORA_TUTORIAL_SOLUTIONS
    "${CMAKE_CURRENT_SOURCE_DIR}/solutions/01 Tutorial - Basic Controls.trpl"
    "${CMAKE_CURRENT_SOURCE_DIR}/solutions/02 Tutorial - Helping Walls.trpl"
    "${CMAKE_CURRENT_SOURCE_DIR}/solutions/03 Tutorial - Holes.trpl")
tiltora_data_step(NAME "tutorials' store"
    OUTPUTS "Levels/tutorials.replayDB"
    COMMAND tutorialstore "${TILTORA_DATA_STAGE}/Levels/tutorials.replayDB" ${TILTORA_TUTORIAL_SOLUTIONS}
    DEPENDS tutorialstore ${TILTORA_TUTORIAL_SOLUTIONS})
