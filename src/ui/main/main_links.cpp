// HOOKS: stand-ins until the owning areas land (see main_links.h).
#include "ui/main/main_links.h"
