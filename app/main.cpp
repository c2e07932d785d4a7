// The process entry: the command line as the game receives it (the arguments after the
// program name, joined by blanks) goes to WinMain.
#include "app/app.h"
#include "resources/resources.h"

#include <string>

int main(int argc, char** argv) {
    Platform_SetResourceTable(&gGameResourceTable);
    // The single-instance mutex is made before WinMain, which reads the result. Not from
    // a static initialiser: the platform layer's handle table is itself a static of
    // another file, and the order between files is not defined.
    App_CreateInstanceMutex();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
    return App_ExitStatus();
}
