// ShellExecuteA, as the game opens web pages with it: the document goes to the desktop's
// opener, xdg-open, as one argument of an argument list (no shell sees it).
#pragma once

#include "platform/base/win32.h"

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// lpOperation NULL or "open"; lpFile the page (or file) to open; lpParameters must be
// empty (a document takes none). Returns a value above 32 once xdg-open was started (it
// runs on by itself and is reaped when it ends), SE_ERR_FNF when xdg-open is not on the
// PATH or lpFile is empty or looks like an option (starts with '-'), SE_ERR_NOASSOC for
// another operation or parameters, SE_ERR_ACCESSDENIED when it cannot be started.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, INT nShowCmd);
