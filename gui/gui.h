// The GUI toolkit's surface: the window tree and its manager, the widgets, the skin and
// the page system, list pages, edit fields and the list and file dialogs.
#pragma once
#include "gui/button.h"
#include "gui/edit.h"
#include "gui/listbox.h"
#include "gui/listdialog.h"
#include "gui/menupanel.h"
#include "gui/page.h"
#include "gui/skin.h"
#include "gui/tooltip.h"
#include "gui/wnd.h"
#include "gui/wndmgr.h"
