#pragma once
// What the main window uses of the other subsystems, in one place.
//
// The entries marked HOOK are stand-ins kept in the main window's own code
// until the owning area lands, named exactly as that area names them. They do
// the least that lets the window run and never imitate the real behaviour.
#include <QWidget>
#include <string>

#include "engine/effects.h"
#include "engine/generator.h"
#include "engine/private_fonts.h"
#include "engine/project_file.h"
#include "engine/thread_palette.h"
#include "render/preview_renderer.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/settings_file.h"
#include "services/system_services.h"
#include "platform/window_services.h"
