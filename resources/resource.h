// Resource ids of the game: dialogs, their controls, the icon, the DirectX bitmap, the
// accelerator table and its commands.
#pragma once

#define IDR_ACCELERATORS 101
#define IDI_TILTORA 106
#define IDD_CRASHREPORT 112
#define IDD_DIRECTX 113
#define IDD_ERRORREPORT 114
#define IDB_DIRECTX 114

// Controls of the report dialogs (112, 114) and the DirectX dialog (113).
#define IDC_PROGRESS 1000
#define IDC_DIRECTX_SITE 1004
#define IDC_CONTINUE 1005
#define IDC_DIRECTX_VERSION 1006
#define IDC_ERROR_TEXT 1007

// Commands of accelerator table 101.
#define ID_TOGGLE_FULLSCREEN 40001
#define ID_CLOSE_GAME 40002
