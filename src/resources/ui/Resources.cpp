/*
 * Registers the compiled-in skin resources on the first call to initResources; later calls do
 * nothing.
 */
#include "resources/ui/Resources.h"

#include <QtGlobal>

static void initSkinResource() {
    Q_INIT_RESOURCE(skin);
}

namespace cf {

void initResources() {
    static const bool done = [] {
        initSkinResource();
        return true;
    }();
    (void)done;
}

}  // namespace cf
