// A tilt-controller plug-in for the controller tests. Built twice: complete, and with
// TESTCONTROLLER_WITHOUT_CENTER (lacking one of the seven exports, so it must be refused).
//
// Read reports (0.25, -0.5) while started, and (0, 0) otherwise, so a test can tell
// whether the game started it.

static int gStarted = 0;

extern "C" {

const char* GetTiltoraControllerName() {
    // A tab and a character above 0x7F: the game stores the name without them.
    return "Test\tPad \xE9 Controller Deluxe";
}

int IsAvailable() {
    return 1;
}

int Start() {
    gStarted = 1;
    return 1;
}

void Stop() {
    gStarted = 0;
}

void Play() {}

int Read(float* x, float* y) {
    *x = gStarted ? 0.25f : 0.0f;
    *y = gStarted ? -0.5f : 0.0f;
    return 1;
}

#ifndef TESTCONTROLLER_WITHOUT_CENTER
void Center() {}
#endif

} // extern "C"
