#pragma once
// The game as the desktop host runs it: the start-up, then the main menu, a level (--level), a
// bot playing levels (--autoplay) or a recording played back (--replay).

#include "DesktopHost.h"

namespace bq::desktop {

HostApplication makeGameApplication();

} // namespace bq::desktop
