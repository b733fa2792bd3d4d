// A shared library opened on first use. Linked in, such a library (and every
// library it needs) would be loaded and relocated before the window opens,
// although only a few actions ever call it.
#ifndef ON_DEMAND_LIBRARY_H
#define ON_DEMAND_LIBRARY_H

#include <dlfcn.h>

class OnDemandLibrary {
public:
    explicit OnDemandLibrary(const char *soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}
    OnDemandLibrary(const OnDemandLibrary &) = delete;
    OnDemandLibrary &operator=(const OnDemandLibrary &) = delete;

    // The library's own definition of `name`; null when the library or the
    // name is missing.
    template <typename Function>
    Function Find(const char *name) const
    {
        return handle_ ? reinterpret_cast<Function>(dlsym(handle_, name)) : nullptr;
    }

private:
    void *handle_;  // never closed: what the process loaded stays for its life
};

#endif
