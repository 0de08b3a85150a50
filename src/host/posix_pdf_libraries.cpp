// fontconfig and libpaper serve only a PDF listing, and loading them at
// start-up (with FreeType, libpng, brotli and expat behind fontconfig) cost
// every run about 440,000 instructions, 70 page faults and more than a
// millisecond: twice what a small listing needs. So they are not linked;
// the calls the host makes are defined here under their own names, and
// each opens its library and finds its function the first time it is
// made. The code that calls them reads as it would with the libraries
// linked. A library that cannot be opened answers as one that finds
// nothing: no font, no paper name; for libpaper the host asks first
// whether it could be loaded, and why not (paper_library_error).
//
// These definitions stay inside the program (hidden), so that the opened
// libraries keep calling their own functions.
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <paper.h>

#include <optional>
#include <string>

#include "host/posix_host.h"

namespace {

void* fontconfig_library() {
  static void* const library = dlopen("libfontconfig.so.1", RTLD_NOW);
  return library;
}

// The library, or nothing with the loader's reason.
struct LoadedLibrary {
  void* handle = nullptr;
  std::string error;
};

LoadedLibrary load_library(const char* name) {
  LoadedLibrary loaded;
  loaded.handle = dlopen(name, RTLD_NOW);
  if (loaded.handle == nullptr) {
    const char* why = dlerror();
    loaded.error = why != nullptr ? why : std::string(name) + ": not loaded";
  }
  return loaded;
}

const LoadedLibrary& loaded_paper_library() {
  static const LoadedLibrary library = load_library("libpaper.so.1");
  return library;
}

void* paper_library() { return loaded_paper_library().handle; }

// The function `name` of `library`, as a pointer of the type of `Declared`.
template <class Declared>
Declared* find(void* library, const char* name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<Declared*>(dlsym(library, name));
}

}  // namespace

namespace vellix {

std::optional<std::string> paper_library_error() {
  const LoadedLibrary& library = loaded_paper_library();
  if (library.handle == nullptr) return library.error;
  for (const char* name : {"paperinit", "systempapername", "paperdone"}) {
    dlerror();
    if (dlsym(library.handle, name) == nullptr) {
      const char* why = dlerror();
      return why != nullptr ? std::string(why)
                            : std::string("libpaper.so.1: no ") + name;
    }
  }
  return std::nullopt;
}

}  // namespace vellix

// Each forwards to the library's own function of the same name, found the
// first time.
extern "C" {

[[gnu::visibility("hidden")]] FcConfig* FcInitLoadConfigAndFonts() {
  static auto* const f = find<decltype(FcInitLoadConfigAndFonts)>(
      fontconfig_library(), "FcInitLoadConfigAndFonts");
  return f != nullptr ? f() : nullptr;
}

[[gnu::visibility("hidden")]] void FcConfigDestroy(FcConfig* config) {
  static auto* const f =
      find<decltype(FcConfigDestroy)>(fontconfig_library(), "FcConfigDestroy");
  if (f != nullptr) f(config);
}

[[gnu::visibility("hidden")]] FcConfig* FcConfigReference(FcConfig* config) {
  static auto* const f = find<decltype(FcConfigReference)>(fontconfig_library(),
                                                           "FcConfigReference");
  return f != nullptr ? f(config) : nullptr;
}

[[gnu::visibility("hidden")]] FcPattern* FcNameParse(const FcChar8* name) {
  static auto* const f =
      find<decltype(FcNameParse)>(fontconfig_library(), "FcNameParse");
  return f != nullptr ? f(name) : nullptr;
}

[[gnu::visibility("hidden")]] FcBool FcConfigSubstitute(FcConfig* config,
                                                        FcPattern* pattern,
                                                        FcMatchKind kind) {
  static auto* const f = find<decltype(FcConfigSubstitute)>(
      fontconfig_library(), "FcConfigSubstitute");
  return f != nullptr ? f(config, pattern, kind) : FcFalse;
}

[[gnu::visibility("hidden")]] void FcDefaultSubstitute(FcPattern* pattern) {
  static auto* const f = find<decltype(FcDefaultSubstitute)>(
      fontconfig_library(), "FcDefaultSubstitute");
  if (f != nullptr) f(pattern);
}

[[gnu::visibility("hidden")]] FcFontSet* FcFontSort(FcConfig* config,
                                                    FcPattern* pattern,
                                                    FcBool trim,
                                                    FcCharSet** csp,
                                                    FcResult* result) {
  static auto* const f =
      find<decltype(FcFontSort)>(fontconfig_library(), "FcFontSort");
  return f != nullptr ? f(config, pattern, trim, csp, result) : nullptr;
}

[[gnu::visibility("hidden")]] FcPattern* FcFontRenderPrepare(FcConfig* config,
                                                             FcPattern* pattern,
                                                             FcPattern* font) {
  static auto* const f = find<decltype(FcFontRenderPrepare)>(
      fontconfig_library(), "FcFontRenderPrepare");
  return f != nullptr ? f(config, pattern, font) : nullptr;
}

[[gnu::visibility("hidden")]] FcResult FcPatternGetString(
    const FcPattern* pattern, const char* object, int id, FcChar8** value) {
  static auto* const f = find<decltype(FcPatternGetString)>(
      fontconfig_library(), "FcPatternGetString");
  return f != nullptr ? f(pattern, object, id, value) : FcResultNoMatch;
}

[[gnu::visibility("hidden")]] FcResult FcPatternGetInteger(
    const FcPattern* pattern, const char* object, int id, int* value) {
  static auto* const f = find<decltype(FcPatternGetInteger)>(
      fontconfig_library(), "FcPatternGetInteger");
  return f != nullptr ? f(pattern, object, id, value) : FcResultNoMatch;
}

[[gnu::visibility("hidden")]] void FcPatternDestroy(FcPattern* pattern) {
  static auto* const f = find<decltype(FcPatternDestroy)>(fontconfig_library(),
                                                          "FcPatternDestroy");
  if (f != nullptr) f(pattern);
}

[[gnu::visibility("hidden")]] void FcFontSetDestroy(FcFontSet* fonts) {
  static auto* const f = find<decltype(FcFontSetDestroy)>(fontconfig_library(),
                                                          "FcFontSetDestroy");
  if (f != nullptr) f(fonts);
}

// The fallback fonts' list: the installed fonts, a pattern of the main
// font's families, and each font's character set.
[[gnu::visibility("hidden")]] FcFontSet* FcConfigGetFonts(FcConfig* config,
                                                          FcSetName set) {
  static auto* const f = find<decltype(FcConfigGetFonts)>(fontconfig_library(),
                                                          "FcConfigGetFonts");
  return f != nullptr ? f(config, set) : nullptr;
}

[[gnu::visibility("hidden")]] FcPattern* FcPatternCreate() {
  static auto* const f =
      find<decltype(FcPatternCreate)>(fontconfig_library(), "FcPatternCreate");
  return f != nullptr ? f() : nullptr;
}

[[gnu::visibility("hidden")]] FcBool FcPatternAddString(FcPattern* pattern,
                                                        const char* object,
                                                        const FcChar8* value) {
  static auto* const f = find<decltype(FcPatternAddString)>(
      fontconfig_library(), "FcPatternAddString");
  return f != nullptr ? f(pattern, object, value) : FcFalse;
}

[[gnu::visibility("hidden")]] FcResult FcPatternGetCharSet(
    const FcPattern* pattern, const char* object, int id, FcCharSet** value) {
  static auto* const f = find<decltype(FcPatternGetCharSet)>(
      fontconfig_library(), "FcPatternGetCharSet");
  return f != nullptr ? f(pattern, object, id, value) : FcResultNoMatch;
}

[[gnu::visibility("hidden")]] FcBool FcCharSetHasChar(const FcCharSet* chars,
                                                      FcChar32 c) {
  static auto* const f = find<decltype(FcCharSetHasChar)>(fontconfig_library(),
                                                          "FcCharSetHasChar");
  return f != nullptr ? f(chars, c) : FcFalse;
}

[[gnu::visibility("hidden")]] int paperinit() {
  static auto* const f =
      find<decltype(paperinit)>(paper_library(), "paperinit");
  return f != nullptr ? f() : -1;
}

[[gnu::visibility("hidden")]] char* systempapername() {
  static auto* const f =
      find<decltype(systempapername)>(paper_library(), "systempapername");
  return f != nullptr ? f() : nullptr;
}

[[gnu::visibility("hidden")]] int paperdone() {
  static auto* const f =
      find<decltype(paperdone)>(paper_library(), "paperdone");
  return f != nullptr ? f() : -1;
}

}  // extern "C"
