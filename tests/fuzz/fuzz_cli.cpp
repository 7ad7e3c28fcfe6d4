// The command line: the input's NUL-separated words are the arguments.

#include <vector>

#include "app/options.h"
#include "fuzzsupport.h"

// Splits the input at zero bytes and hands the words to the option parser, whose result is
// ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nsfuzz::init();
    std::vector<std::string> args;
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    // The last word needs no terminator; "a", 0, 0, "b" gives three arguments, the middle one
    // empty.
    if (!word.empty()) args.push_back(word);
    (void)app::parse_options(args);
    return 0;
}
