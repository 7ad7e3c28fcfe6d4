// Remote-settings documents (--settings, the kept answer).

#include "engine/sdk/settingsdocument.h"
#include "fuzzsupport.h"

// Parses the bytes straight from memory into a new document for each input; the result is ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nsfuzz::init();
    engine::SettingsDocument doc;
    (void)engine::SettingsDocument::parse(nsfuzz::text_of(data, size), &doc);
    return 0;
}
