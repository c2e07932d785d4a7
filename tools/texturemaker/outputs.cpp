/*
 * Builds the table that pairs each output path with an image kind and a drawing function.
 * Outputs_All fills it on the first call and returns a reference to the same list afterwards.
 * Nothing is drawn while the table is built: the entries hold callables, and a canvas comes into
 * being only when a caller runs draw. Functions without arguments are listed directly, while those
 * with a parameter are wrapped in a lambda that settles it, so one function can serve several
 * files.
 */
#include "outputs.h"

const std::vector<STextureOutput>& Outputs_All() {
    // The lambda runs at once, which lets the loop below add rows before the list becomes const. A
    // function-local static is initialised a single time, even if several threads make the first
    // call together.
    static const std::vector<STextureOutput> outputs = [] {
        std::vector<STextureOutput> list = {
            // Level folder: the fallbacks of the level loader and a second board.
            {"Levels/tex1.jpg", kJpeg, Art_BoardWood},
            {"Levels/map1.jpg", kJpeg, Art_BoardMaple},
            // The board of a level that names no material.
            {"Levels/map1.tga", kTga24, Art_BoardMaple},
            {"Levels/TiltoraBack1.jpg", kJpeg, Art_Background},
            {"Levels/ballSprite.tga", kTga32, [] { return Art_Ball(false); }},
            {"Levels/ballMirror.tga", kTga32, [] { return Art_Ball(true); }},
            {"Levels/tuti01.tga", kTga32, [] { return Art_Tutorial(1); }},
            {"Levels/tuti02.tga", kTga32, [] { return Art_Tutorial(2); }},
            {"Levels/tuti03.tga", kTga32, [] { return Art_Tutorial(3); }},
            // Game screen.
            {"Tmap/finish.tga", kTga32, Art_Finish},
            {"Tmap/ballShadow.tga", kTga32, Art_BallShadow},
            {"Tmap/hole.tga", kTga32, Art_Hole},
            {"Tmap/spring.tga", kTga32, Art_Spring},
            {"Tmap/magnet1.tga", kTga32, [] { return Art_Magnet(false); }},
            {"Tmap/magnet2.tga", kTga32, [] { return Art_Magnet(true); }},
            {"Tmap/helper.tga", kTga24, Art_BoardRim},
            {"Tmap/line.tga", kTga32, Art_Line},
            {"Tmap/r.tga", kTga32, Art_ReplaySign},
            // Window chrome and skin.
            {"Tmap/winEdge.tga", kTga32, Art_WindowEdge},
            {"Tmap/winEdgeSh.tga", kTga32, Art_WindowShadow},
            {"Tmap/clientEdge.tga", kTga32, Art_ClientEdge},
            {"Tmap/clientEdgeIn.tga", kTga32, [] { return Art_ButtonFace(true); }},
            {"Tmap/clientEdgeOut.tga", kTga32, [] { return Art_ButtonFace(false); }},
            {"Tmap/GUIbk.tga", kTga32, [] { return Art_SkinAtlas(1); }},
            {"Tmap/GUIbk2.tga", kTga32, [] { return Art_SkinAtlas(2); }},
            // Menu pictures.
            {"Tmap/levelComplete.tga", kTga24, Art_LevelComplete},
            {"Tmap/clickHere.tga", kTga32, Art_ClickHere},
            {"Tmap/GUIBackTex.tga", kTga32, Art_MenuBackground},
            {"Tmap/locked.tga", kTga32, Art_Locked},
            {"Tmap/folder.tga", kTga32, [] { return Art_Folder(false); }},
            {"Tmap/folderBack.tga", kTga32, [] { return Art_Folder(true); }},
            {"Tmap/GUIRecordsIcon.tga", kTga32, Art_RecordsIcon},
            {"Tmap/netsync.tga", kTga32, Art_NetSync},
            {"Tmap/helpIcons.tga", kTga32, Art_HelpIcons},
            {"Tmap/helpCameras.tga", kTga32, Art_HelpCameras},
            // Level editor.
            {"Tmap/iconMove.tga", kTga32, [] { return Art_EditorIcon(false, false); }},
            {"Tmap/iconMoveSh.tga", kTga32, [] { return Art_EditorIcon(false, true); }},
            {"Tmap/iconScalar.tga", kTga32, [] { return Art_EditorIcon(true, false); }},
            {"Tmap/iconScalarSh.tga", kTga32, [] { return Art_EditorIcon(true, true); }},
        };
        for (int digit = 1; digit <= 9; ++digit) {
            // The digit is captured by value because draw runs after the loop variable is gone.
            // Digit 3 gives Tmap/num3.tga, drawn by Art_Digit(3).
            list.push_back({"Tmap/num" + std::to_string(digit) + ".tga", kTga32,
                            [digit] { return Art_Digit(digit); }});
        }
        return list;
    }();
    return outputs;
}
