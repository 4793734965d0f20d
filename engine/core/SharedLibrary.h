#pragma once

#include <string>

namespace eng {

/// A system library opened when a function of it is first asked for (dlopen), for the libraries a headless
/// run never needs (SDL_mixer and its codecs, SDL_image): loading them at process start cost several
/// milliseconds. Opened once for the life of the process, never closed; safe on any thread.
class SharedLibrary {
public:
    /// `soname` as the linker would have named it ("libSDL2_mixer-2.0.so.0").
    explicit SharedLibrary(const char* soname) : soname(soname) {}

    /// The function named `symbol`, null with `error` ("cannot load <soname>: <why>") when the library or
    /// the function is missing.
    void* Find(const char* symbol, std::string& error);

private:
    const char* soname;
};

} // namespace eng
