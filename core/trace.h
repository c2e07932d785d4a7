// The one trace sink and the shared do-nothing bodies of empty virtual operations.
#pragma once

// Code passes printf-style progress texts here ("FUNC:   gsGame.Init()\n"). The shipped
// game prints nothing; when TILTORA_TRACE names a file, the texts are appended to it so
// that tests can follow the game's states.
void DebugTrace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Shared bodies: "return 0", and empty operations of one and three arguments.
int ReturnZero();
void EmptyOp1(void*);
void EmptyOp3(void*, void*, void*);
int ReturnZero3(void*, void*, void*);
