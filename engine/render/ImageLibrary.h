#pragma once

struct SDL_Surface;

namespace eng {

/// SDL_image's functions, loaded when a PNG is first read or written: a run that does neither (headless
/// without screenshots) never loads SDL_image and its codec libraries. Each gives what SDL_image's function
/// gives; when SDL_image cannot be loaded, its failure value, with SDL's error (IMG_GetError) saying why.
namespace ImageLibrary {

int Init(int flags);
SDL_Surface* Load(const char* file);
int SavePNG(SDL_Surface* surface, const char* file);

} // namespace ImageLibrary

} // namespace eng
