// The page interface has no code of its own; this unit anchors the library
// the options dialog joins.
#include "shell/options/ui/OptionsPage.h"
