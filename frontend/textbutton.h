// A text button drawn straight on the game screen (the " Menu " button, the message box's
// buttons): a plain record with no window behind it; its owner lays it out, updates and
// draws it every frame.
#pragma once

#define TEXTBUTTON_HEIGHT 44
#define TEXTBUTTON_PADDING 44

enum ETextButtonAlign { TEXTBUTTON_LEFT = 0, TEXTBUTTON_CENTRE = 1, TEXTBUTTON_RIGHT = 2 };

struct CTextButton {
    int left, top, right, bottom;
    char text[64];
    int hovered;     // the pointer lay inside in the last update
    float highlight; // 0..1, rises while hovered
    int style;       // 1: the frame's opacity follows the highlight
    int alignment;   // ETextButtonAlign about the anchor x

    void Set(int x, int y, const char* caption, int align, int buttonStyle);
    // 44 pixels high centred on y, the caption's width in gFontBig + 44 wide.
    void Layout(int x, int y);
    void Update(float dt);
    void Draw();
};
