#include "engine/core/SharedLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace eng {

void* SharedLibrary::Find(const char* symbol, std::string& error) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // Once loaded, the same handle comes back (and the library is never closed).
    void* handle = dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        const char* why = dlerror();
        error = std::string("cannot load ") + soname + ": " + (why ? why : "not found");
        return nullptr;
    }
    void* found = dlsym(handle, symbol);
    if (!found) {
        error = std::string("cannot load ") + soname + ": it has no " + symbol;
        return nullptr;
    }
    return found;
}

} // namespace eng
