/*
 * Clears the seven quest step keys and leaves the other stored settings alone.
 */
#include "game/storedkeys.h"

#include "engine/storage/prefs.h"

void ResetProgress() {
    for (const char* key : keys::Progress) engine::Prefs::set_int(key, 0);
}
