#pragma once
// The libzip functions the extraction uses. Where the build says so
// (CF_LIBZIP_SONAME, on Linux) libzip is opened when the first archive is,
// so the client's start does not load it and the cryptography library
// under it; elsewhere these are the linked functions themselves.

#include <zip.h>

#include <string>

namespace cf::update {

struct ZipLibrary {
    decltype(&::zip_open) open;
    decltype(&::zip_discard) discard;
    decltype(&::zip_error_init_with_code) error_init_with_code;
    decltype(&::zip_error_strerror) error_strerror;
    decltype(&::zip_error_fini) error_fini;
    decltype(&::zip_get_num_entries) get_num_entries;
    decltype(&::zip_stat_init) stat_init;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_file_get_external_attributes) file_get_external_attributes;
    decltype(&::zip_fopen_index) fopen_index;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_strerror) strerror;
    decltype(&::zip_file_strerror) file_strerror;
};

// libzip, or nullptr with the reason in why (the library is not installed).
const ZipLibrary* zipLibrary(std::string* why = nullptr);

}  // namespace cf::update
