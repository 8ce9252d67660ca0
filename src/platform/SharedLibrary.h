#pragma once
// A shared library opened by name while the program runs, for a library
// only some runs need: the start does not pay for loading and binding it.
// The library stays loaded until the program ends. POSIX only: the Windows
// build links such libraries as usual.

#include <initializer_list>
#include <string>

namespace cf {

class TSharedLibrary {
public:
    // The first of the names that opens; none: loaded() is false and
    // error() says why.
    explicit TSharedLibrary(std::initializer_list<const char*> names);

    bool loaded() const { return m_handle != nullptr; }
    const std::string& error() const { return m_error; }
    // The address of an exported name, nullptr if the library lacks it.
    void* symbol(const char* name) const;

private:
    void* m_handle = nullptr;
    std::string m_error;
};

}  // namespace cf
