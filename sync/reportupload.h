// The upload of crash and error reports over the HTTP client: what the report dialogs of
// the application core post their text with.
#pragma once

#include "core/report.h"

// Registers the HTTP upload with the reports (Report_SetUploadFactory). The program calls
// it at start, before anything can show a report, in the game and in reporter mode.
void ReportUpload_Register();
