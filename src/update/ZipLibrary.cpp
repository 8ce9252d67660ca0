/*
 * Hands out the libzip function table. With CF_LIBZIP_SONAME, the library is opened and each
 * function is looked up by name once, on the first call. A failed open or any missing function
 * then makes every call return nullptr with the reason. Without it, the table holds the linked
 * functions and is never null.
 */
#include "update/ZipLibrary.h"

#ifdef CF_LIBZIP_SONAME
#include "platform/SharedLibrary.h"
#endif

namespace cf::update {

#ifdef CF_LIBZIP_SONAME

namespace {

// Holds the opened library and the table bound from it; error stays empty only when the library
// opened and every lookup succeeded.
struct Loaded {
    TSharedLibrary library{CF_LIBZIP_SONAME};
    ZipLibrary functions{};
    std::string error;

    template <typename F>
    bool bind(F& f, const char* name) {
        // A missing symbol leaves that entry null. Only the first missing name is kept as the
        // reason, and binding goes on for the rest.
        f = reinterpret_cast<F>(library.symbol(name));
        if (!f && error.empty()) error = std::string(CF_LIBZIP_SONAME) + " has no " + name;
        return f != nullptr;
    }

    Loaded() {
        if (!library.loaded()) {
            error = library.error();
            return;
        }
        ZipLibrary& z = functions;
        bind(z.open, "zip_open");
        bind(z.discard, "zip_discard");
        bind(z.error_init_with_code, "zip_error_init_with_code");
        bind(z.error_strerror, "zip_error_strerror");
        bind(z.error_fini, "zip_error_fini");
        bind(z.get_num_entries, "zip_get_num_entries");
        bind(z.stat_init, "zip_stat_init");
        bind(z.stat_index, "zip_stat_index");
        bind(z.file_get_external_attributes, "zip_file_get_external_attributes");
        bind(z.fopen_index, "zip_fopen_index");
        bind(z.fread, "zip_fread");
        bind(z.fclose, "zip_fclose");
        bind(z.strerror, "zip_strerror");
        bind(z.file_strerror, "zip_file_strerror");
    }
};

}  // namespace

const ZipLibrary* zipLibrary(std::string* why) {
    // A function-local static is built once even when several threads ask at the same moment. A
    // failure is kept for the program's life, so later calls fail the same way without trying to
    // load again.
    static const Loaded loaded;  // once, from whichever thread asks first
    // A table with any unbound entry is never handed out, so callers need not test single
    // functions for null.
    if (!loaded.error.empty()) {
        if (why) *why = loaded.error;
        return nullptr;
    }
    return &loaded.functions;
}

#else

// Always succeeds, so why is left untouched.
const ZipLibrary* zipLibrary(std::string*) {
    static const ZipLibrary linked{&::zip_open,
                                   &::zip_discard,
                                   &::zip_error_init_with_code,
                                   &::zip_error_strerror,
                                   &::zip_error_fini,
                                   &::zip_get_num_entries,
                                   &::zip_stat_init,
                                   &::zip_stat_index,
                                   &::zip_file_get_external_attributes,
                                   &::zip_fopen_index,
                                   &::zip_fread,
                                   &::zip_fclose,
                                   &::zip_strerror,
                                   &::zip_file_strerror};
    return &linked;
}

#endif

}  // namespace cf::update
