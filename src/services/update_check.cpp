#include "services/update_check.h"

UpdateCheckState Update;
