# ---- Textures, skin atlases, pictures and icons, drawn by code by tools/texturemaker
# (the few words and digits in pictures set from DejaVu with FreeType). The level folder
# gets the level loader's fallbacks (board, ball, background), a second board, the ball's
# reflection and the tutorial pictures; everything else is in the texture folder.
if(NOT TILTORA_FONT_FOLDER)
    set(TILTORA_FONT_FOLDER "/usr/share/fonts/truetype/dejavu")
endif()
set(TILTORA_TEXTURE_FILES
    Levels/tex1.jpg Levels/map1.jpg Levels/map1.tga Levels/TiltoraBack1.jpg
    Levels/ballSprite.tga Levels/ballMirror.tga
    Levels/tuti01.tga Levels/tuti02.tga Levels/tuti03.tga
    Tmap/finish.tga Tmap/ballShadow.tga Tmap/hole.tga Tmap/spring.tga
    Tmap/magnet1.tga Tmap/magnet2.tga Tmap/helper.tga Tmap/line.tga Tmap/r.tga
    Tmap/num1.tga Tmap/num2.tga Tmap/num3.tga Tmap/num4.tga Tmap/num5.tga
    Tmap/num6.tga Tmap/num7.tga Tmap/num8.tga Tmap/num9.tga
    Tmap/winEdge.tga Tmap/winEdgeSh.tga Tmap/clientEdge.tga
    Tmap/clientEdgeIn.tga Tmap/clientEdgeOut.tga
    Tmap/GUIbk.tga Tmap/GUIbk2.tga
    Tmap/levelComplete.tga Tmap/clickHere.tga Tmap/GUIBackTex.tga Tmap/locked.tga
    Tmap/folder.tga Tmap/folderBack.tga Tmap/GUIRecordsIcon.tga Tmap/netsync.tga
    Tmap/helpIcons.tga Tmap/helpCameras.tga
    Tmap/iconMove.tga Tmap/iconMoveSh.tga Tmap/iconScalar.tga Tmap/iconScalarSh.tga)
tiltora_data_step(NAME "textures"
    OUTPUTS ${TILTORA_TEXTURE_FILES}
    COMMAND texturemaker "${TILTORA_DATA_STAGE}" "${TILTORA_FONT_FOLDER}"
    DEPENDS texturemaker "${TILTORA_FONT_FOLDER}/DejaVuSans.ttf"
        "${TILTORA_FONT_FOLDER}/DejaVuSans-Bold.ttf")

# The texture tests read these files without waiting for the whole pack.
set(texture_data_outputs "")
foreach(file ${TILTORA_TEXTURE_FILES})
    list(APPEND texture_data_outputs "${TILTORA_DATA_STAGE}/${file}")
endforeach()
add_custom_target(texturedata DEPENDS ${texture_data_outputs})
# The tests run the tool again to prove its output repeats.
set(TILTORA_TEXTURE_FONT_FOLDER "${TILTORA_FONT_FOLDER}" PARENT_SCOPE)
