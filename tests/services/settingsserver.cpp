// The local settings server of the service clients' tests (tests/sdk), built into this folder's
// test program too.
#include "sdk/testserver.cpp"
