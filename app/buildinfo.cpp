/*
 * Joins two build-time macros into the version text, leaving the bracketed part out when the
 * commit is empty.
 */
#include "app/buildinfo.h"

#ifndef NS_VERSION
#define NS_VERSION "0"
#endif
#ifndef NS_COMMIT
#define NS_COMMIT ""
#endif

namespace app {

std::string game_version() {
    const std::string commit = NS_COMMIT;
    return commit.empty() ? std::string(NS_VERSION) : std::string(NS_VERSION) + " (" + commit + ")";
}

}  // namespace app
