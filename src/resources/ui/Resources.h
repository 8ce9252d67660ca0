#pragma once
// The compiled-in resources (the skin). Call once before the first use; a
// static library's resources are not registered by themselves.

namespace cf {
void initResources();
}
