/*
 * Defines the one update state that the program's parts share.
 */
#include "services/update_state.h"

UpdateCheckState Update;
