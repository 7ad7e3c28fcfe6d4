/*
 * Registers the component and exposes its delay as a named field.
 */
#include "weapons/handling/waitanddestroy.h"

NS_REGISTER(waitAndDestroy) {
    c.field("waitTime", &waitAndDestroy::waitTime);
}
