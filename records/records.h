// The levels, records and replays: the level catalogue, the records table and the
// replay store of each level, the replay blob, the player roster, the sync bookkeeping
// and the level-update list.
#pragma once

#include "records/catalogue.h"
#include "records/levelentry.h"
#include "records/players.h"
#include "records/recordtable.h"
#include "records/replayblob.h"
#include "records/replaystore.h"
#include "records/syncbook.h"
#include "records/updatelist.h"
