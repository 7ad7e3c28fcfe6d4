// Input bindings (settings/input.json).

#include "engine/input/inputconfig.h"
#include "fuzzsupport.h"

// Writes the input to a scratch file first, because the bindings loader is given a path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nsfuzz::init();
    engine::InputConfig cfg;
    (void)engine::InputConfig::load(nsfuzz::write_scratch("input.json", nsfuzz::text_of(data, size)), &cfg);
    return 0;
}
