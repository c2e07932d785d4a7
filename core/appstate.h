// Application-wide flags that the main loop owns and other modules read.
#pragma once

// 1 while the game is the active application, 0 at start until the first activation.
// The main loop sets it (activation, the menu loop's enter and exit); the frame clock
// reads it to stand still while the game is in the background.
extern int gAppHasFocus;
