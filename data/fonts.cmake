# ---- Fonts and logos: DejaVu (Debian's fonts-dejavu-core) set with FreeType by
# tools/fontmaker. The three bitmap fonts, each a ".fnt" file beside its texture, and the
# logos of the menu frame and the loading screen.
set(TILTORA_FONT_FOLDER "/usr/share/fonts/truetype/dejavu")
set(TILTORA_FONT_FILES
    Tmap/_fontBig.fnt Tmap/_fontBig.tga
    Tmap/_fontSmall.fnt Tmap/_fontSmall.tga
    Tmap/_fonttip.fnt Tmap/_fonttip.tga)
set(TILTORA_LOGO_FILES Tmap/tiltoraLogo.tga Tmap/smalldremvologo.tga Tmap/dremvoAngle.tga)
tiltora_data_step(NAME "fonts"
    OUTPUTS ${TILTORA_FONT_FILES}
    COMMAND fontmaker fonts "${TILTORA_FONT_FOLDER}" "${TILTORA_DATA_STAGE}"
    DEPENDS fontmaker "${TILTORA_FONT_FOLDER}/DejaVuSans.ttf"
        "${TILTORA_FONT_FOLDER}/DejaVuSans-Bold.ttf")
tiltora_data_step(NAME "logos"
    OUTPUTS ${TILTORA_LOGO_FILES}
    COMMAND fontmaker logos "${TILTORA_FONT_FOLDER}" "${TILTORA_DATA_STAGE}"
    DEPENDS fontmaker "${TILTORA_FONT_FOLDER}/DejaVuSans-Bold.ttf")

# The font tests read these files without waiting for the whole pack.
set(font_data_outputs "")
foreach(file ${TILTORA_FONT_FILES} ${TILTORA_LOGO_FILES})
    list(APPEND font_data_outputs "${TILTORA_DATA_STAGE}/${file}")
endforeach()
add_custom_target(fontdata DEPENDS ${font_data_outputs})
# The tests run the tool again to prove its output repeats.
set(TILTORA_FONT_FOLDER "${TILTORA_FONT_FOLDER}" PARENT_SCOPE)
