#include "platform/SharedLibrary.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace cf {

TSharedLibrary::TSharedLibrary(std::initializer_list<const char*> names) {
    for (const char* name : names) {
#ifdef _WIN32
        // Only the program's own directory and the system's: never the
        // current directory.
        m_handle = reinterpret_cast<void*>(
            LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
        if (m_handle) return;
        m_error = std::string(name) + ": error " + std::to_string(GetLastError());
#else
        m_handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (m_handle) return;
        const char* why = dlerror();
        m_error = why ? why : std::string(name) + ": cannot be loaded";
#endif
    }
}

void* TSharedLibrary::symbol(const char* name) const {
    if (!m_handle) return nullptr;
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
#else
    return dlsym(m_handle, name);
#endif
}

}  // namespace cf
