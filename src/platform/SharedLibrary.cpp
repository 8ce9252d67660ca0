/*
 * Opens the first of several library names that loads, by trying each in turn with dlopen and
 * keeping the handle. symbol then resolves names in that handle.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace cf {

TSharedLibrary::TSharedLibrary(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        m_handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (m_handle) return;
        const char* why = dlerror();
        // Each failure overwrites m_error, so only the reason for the last name remains.
        m_error = why ? why : std::string(name) + ": cannot be loaded";
    }
}

void* TSharedLibrary::symbol(const char* name) const {
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

}  // namespace cf
