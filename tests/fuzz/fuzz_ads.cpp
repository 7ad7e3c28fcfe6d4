// The ad networks' behaviour file (--ads).

#include "engine/sdk/adconfig.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nsfuzz::init();
    engine::AdsConfig cfg;
    (void)engine::AdsConfig::parse(nsfuzz::text_of(data, size), "ads.json", &cfg);
    return 0;
}
