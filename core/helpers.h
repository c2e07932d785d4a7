// Small numeric and text helpers used all over the game.
#pragma once

// "TRUE" for nonzero, "false" for zero (trace texts).
const char* BoolToText(int value);

// +1 for x >= 0 (zero included), else -1.
float SignF(float x);

// Brings an angle within one turn of [-pi, pi]: a - 2 pi above pi, a + 2 pi below -pi,
// applied once.
float WrapAngle(float a);

// A value below lo becomes lo; then a value above hi becomes hi.
float ClampF(float v, float lo, float hi);
int ClampI(int v, int lo, int hi);

float FloorF(float x);
