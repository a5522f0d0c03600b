/*
 * Loads a library and resolves names in list order, stopping at the first one missing. Slots
 * filled before that keep addresses into the closed handle, so a caller must discard the whole
 * table on false.
 */
#include "bq/SharedLibrary.h"

#include <dlfcn.h>

namespace bq {

bool openSharedLibrary(const char* soname, std::initializer_list<SharedSymbol> symbols, std::string& error) {
    // Local: the library's own symbols must not stand in for another's later on.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, which must not reach the string concatenation.
        const char* reason = dlerror();
        error = std::string("cannot load ") + soname + ": " + (reason ? reason : "unknown error");
        return false;
    }
    for (const SharedSymbol& entry : symbols) {
        dlerror();
        void* address = dlsym(handle, entry.name);
        if (!address) {
            error = std::string(soname) + " has no " + entry.name + " (too old or not the library expected)";
            dlclose(handle);
            return false;
        }
        entry.assign(entry.slot, address);
    }
    return true;
}

} // namespace bq
