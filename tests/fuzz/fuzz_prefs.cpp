// The stored keys: the input is the prefs.db found at start. It opens (a damaged one is moved
// aside and a fresh one made) or fails; what opens takes a write and reads it back.

#include <cstdlib>

#include "engine/storage/prefs.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nsfuzz::init();
    auto dir = nsfuzz::scratch() / "prefs";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    nsfuzz::write_scratch("prefs/prefs.db", nsfuzz::text_of(data, size));
    if (engine::Prefs::open(dir)) {
        (void)engine::Prefs::get_int("MenuSound");
        engine::Prefs::set_int("ReviveFuction", 1);
        // Whatever was found, a key written is read back.
        if (engine::Prefs::get_int("ReviveFuction") != 1) std::abort();
    }
    engine::Prefs::close();
    return 0;
}
