// Run scripts: parsed as --script reads them.

#include "engine/automation/script.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nsfuzz::init();
    engine::Script script;
    (void)engine::Script::parse(std::string(nsfuzz::text_of(data, size)), "fuzz.txt", &script);
    return 0;
}
