/*
 * Defines the single App object whose values the program shares.
 */
#include "services/app_globals.h"

AppGlobals App;
