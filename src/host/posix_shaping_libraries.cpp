// HarfBuzz and FriBidi serve only rows of a PDF that hold text to be
// ordered or shaped, so, as fontconfig and libpaper are
// (posix_pdf_libraries.cpp), they are not linked: a run that prints no
// such row never loads them. The calls the shaping engine makes are defined
// here under their own names, each opening its library and finding its
// function the first time it is made. A library that cannot be opened
// answers as one that does nothing (a null object, no levels), and the
// engine then reports that it has none.
#include <dlfcn.h>
#include <fribidi.h>
#include <hb.h>

namespace {

// The static is initialised once, even when threads race to the first call, and a failure is kept
// as well: after one null from dlopen no later call tries again. The handle is never closed, which
// keeps every function pointer taken from it valid until the process ends.
void* harfbuzz_library() {
  // RTLD_NOW binds all the library's own symbols while it loads, so one that cannot be bound makes
  // dlopen return null here instead of ending the run in the middle of a later call.
  static void* const library = dlopen("libharfbuzz.so.0", RTLD_NOW);
  return library;
}

// Held apart from HarfBuzz's handle, so either library can be absent while the other still serves.
void* fribidi_library() {
  static void* const library = dlopen("libfribidi.so.0", RTLD_NOW);
  return library;
}

// Callers pass decltype of the function being defined, so the pointer gets its type from the
// library's header. The compiler cannot check `name` against that type: the two must be kept the
// same by hand.
template <class Declared>
Declared* find(void* library, const char* name) {
  // A null handle must not reach dlsym: glibc takes null as RTLD_DEFAULT and would search
  // everything already loaded instead of failing.
  if (library == nullptr) return nullptr;
  // A function the library lacks comes back null too, so its caller answers just as it would with
  // no library at all.
  return reinterpret_cast<Declared*>(dlsym(library, name));
}

}  // namespace

// Each forwards to the library's own function of the same name, found the
// first time.
extern "C" {

// With no library `destroy` is not run, so whatever `user_data` holds is still the caller's to
// release.
[[gnu::visibility("hidden")]] hb_blob_t* hb_blob_create(
    const char* data, unsigned int length, hb_memory_mode_t mode,
    void* user_data, hb_destroy_func_t destroy) {
  // Each function keeps its own pointer, null included, so the lookup by name happens once and
  // later calls cost only a test and an indirect call.
  static auto* const f =
      find<decltype(hb_blob_create)>(harfbuzz_library(), "hb_blob_create");
  return f != nullptr ? f(data, length, mode, user_data, destroy) : nullptr;
}

[[gnu::visibility("hidden")]] void hb_blob_destroy(hb_blob_t* blob) {
  static auto* const f =
      find<decltype(hb_blob_destroy)>(harfbuzz_library(), "hb_blob_destroy");
  // With no library hb_blob_create gave out null, so there is nothing to release and doing nothing
  // is complete.
  if (f != nullptr) f(blob);
}

[[gnu::visibility("hidden")]] hb_face_t* hb_face_create(hb_blob_t* blob,
                                                        unsigned int index) {
  static auto* const f =
      find<decltype(hb_face_create)>(harfbuzz_library(), "hb_face_create");
  return f != nullptr ? f(blob, index) : nullptr;
}

[[gnu::visibility("hidden")]] void hb_face_destroy(hb_face_t* face) {
  static auto* const f =
      find<decltype(hb_face_destroy)>(harfbuzz_library(), "hb_face_destroy");
  if (f != nullptr) f(face);
}

[[gnu::visibility("hidden")]] hb_font_t* hb_font_create(hb_face_t* face) {
  static auto* const f =
      find<decltype(hb_font_create)>(harfbuzz_library(), "hb_font_create");
  return f != nullptr ? f(face) : nullptr;
}

[[gnu::visibility("hidden")]] void hb_font_destroy(hb_font_t* font) {
  static auto* const f =
      find<decltype(hb_font_destroy)>(harfbuzz_library(), "hb_font_destroy");
  if (f != nullptr) f(font);
}

[[gnu::visibility("hidden")]] hb_buffer_t* hb_buffer_create() {
  static auto* const f =
      find<decltype(hb_buffer_create)>(harfbuzz_library(), "hb_buffer_create");
  return f != nullptr ? f() : nullptr;
}

[[gnu::visibility("hidden")]] void hb_buffer_destroy(hb_buffer_t* buffer) {
  static auto* const f = find<decltype(hb_buffer_destroy)>(harfbuzz_library(),
                                                           "hb_buffer_destroy");
  if (f != nullptr) f(buffer);
}

[[gnu::visibility("hidden")]] hb_bool_t hb_buffer_allocation_successful(
    hb_buffer_t* buffer) {
  static auto* const f = find<decltype(hb_buffer_allocation_successful)>(
      harfbuzz_library(), "hb_buffer_allocation_successful");
  // 0 means the allocation failed, so a caller that makes this check learns from it that the null
  // from hb_buffer_create is no buffer.
  return f != nullptr ? f(buffer) : 0;
}

[[gnu::visibility("hidden")]] void hb_buffer_clear_contents(
    hb_buffer_t* buffer) {
  static auto* const f = find<decltype(hb_buffer_clear_contents)>(
      harfbuzz_library(), "hb_buffer_clear_contents");
  // Clearing lets one buffer serve many texts, but HarfBuzz drops the direction and script with
  // the contents, so they must be set again for each text.
  if (f != nullptr) f(buffer);
}

[[gnu::visibility("hidden")]] void hb_buffer_add_utf32(hb_buffer_t* buffer,
                                                       const uint32_t* text,
                                                       int text_length,
                                                       unsigned int item_offset,
                                                       int item_length) {
  static auto* const f = find<decltype(hb_buffer_add_utf32)>(
      harfbuzz_library(), "hb_buffer_add_utf32");
  if (f != nullptr) f(buffer, text, text_length, item_offset, item_length);
}

[[gnu::visibility("hidden")]] void hb_buffer_set_direction(
    hb_buffer_t* buffer, hb_direction_t direction) {
  static auto* const f = find<decltype(hb_buffer_set_direction)>(
      harfbuzz_library(), "hb_buffer_set_direction");
  if (f != nullptr) f(buffer, direction);
}

[[gnu::visibility("hidden")]] void hb_buffer_set_script(hb_buffer_t* buffer,
                                                        hb_script_t script) {
  static auto* const f = find<decltype(hb_buffer_set_script)>(
      harfbuzz_library(), "hb_buffer_set_script");
  if (f != nullptr) f(buffer, script);
}

[[gnu::visibility("hidden")]] void hb_buffer_set_cluster_level(
    hb_buffer_t* buffer, hb_buffer_cluster_level_t cluster_level) {
  static auto* const f = find<decltype(hb_buffer_set_cluster_level)>(
      harfbuzz_library(), "hb_buffer_set_cluster_level");
  // If a loaded library lacks this function the call is passed over and the buffer keeps the
  // cluster level it had.
  if (f != nullptr) f(buffer, cluster_level);
}

[[gnu::visibility("hidden")]] void hb_buffer_guess_segment_properties(
    hb_buffer_t* buffer) {
  static auto* const f = find<decltype(hb_buffer_guess_segment_properties)>(
      harfbuzz_library(), "hb_buffer_guess_segment_properties");
  // HarfBuzz fills in only the properties still unset and takes the script from the text, so this
  // belongs after the text is added and any known direction or script is set.
  if (f != nullptr) f(buffer);
}

[[gnu::visibility("hidden")]] void hb_shape(hb_font_t* font,
                                            hb_buffer_t* buffer,
                                            const hb_feature_t* features,
                                            unsigned int num_features) {
  static auto* const f =
      find<decltype(hb_shape)>(harfbuzz_library(), "hb_shape");
  if (f != nullptr) f(font, buffer, features, num_features);
}

[[gnu::visibility("hidden")]] hb_glyph_info_t* hb_buffer_get_glyph_infos(
    hb_buffer_t* buffer, unsigned int* length) {
  static auto* const f = find<decltype(hb_buffer_get_glyph_infos)>(
      harfbuzz_library(), "hb_buffer_get_glyph_infos");
  // On this path the library writes `length`; below, the zero makes a loop over the glyphs run no
  // times. That write is unconditional, so `length` must point to a variable.
  if (f != nullptr) return f(buffer, length);
  *length = 0;
  return nullptr;
}

[[gnu::visibility("hidden")]] hb_glyph_position_t*
hb_buffer_get_glyph_positions(hb_buffer_t* buffer, unsigned int* length) {
  static auto* const f = find<decltype(hb_buffer_get_glyph_positions)>(
      harfbuzz_library(), "hb_buffer_get_glyph_positions");
  // The fallback gives the same zero as hb_buffer_get_glyph_infos, so the two arrays agree in
  // length with or without the library.
  if (f != nullptr) return f(buffer, length);
  *length = 0;
  return nullptr;
}

[[gnu::visibility("hidden")]] hb_unicode_funcs_t*
hb_unicode_funcs_get_default() {
  static auto* const f = find<decltype(hb_unicode_funcs_get_default)>(
      harfbuzz_library(), "hb_unicode_funcs_get_default");
  return f != nullptr ? f() : nullptr;
}

[[gnu::visibility("hidden")]] hb_script_t hb_unicode_script(
    hb_unicode_funcs_t* ufuncs, hb_codepoint_t unicode) {
  static auto* const f = find<decltype(hb_unicode_script)>(harfbuzz_library(),
                                                           "hb_unicode_script");
  // The null that hb_unicode_funcs_get_default returns without the library is harmless here, as
  // `ufuncs` is then not looked at.
  return f != nullptr ? f(ufuncs, unicode) : HB_SCRIPT_UNKNOWN;
}

[[gnu::visibility("hidden")]] void fribidi_get_bidi_types(
    const FriBidiChar* str, const FriBidiStrIndex len,
    FriBidiCharType* btypes) {
  static auto* const f = find<decltype(fribidi_get_bidi_types)>(
      fribidi_library(), "fribidi_get_bidi_types");
  // Without the library `btypes` is left unwritten, so its contents mean nothing unless the caller
  // filled them beforehand.
  if (f != nullptr) f(str, len, btypes);
}

[[gnu::visibility("hidden")]] void fribidi_get_bracket_types(
    const FriBidiChar* str, const FriBidiStrIndex len,
    const FriBidiCharType* types, FriBidiBracketType* btypes) {
  static auto* const f = find<decltype(fribidi_get_bracket_types)>(
      fribidi_library(), "fribidi_get_bracket_types");
  // `types` is what fribidi_get_bidi_types wrote for the same text, so that call has to come
  // first.
  if (f != nullptr) f(str, len, types, btypes);
}

[[gnu::visibility("hidden")]] FriBidiLevel fribidi_get_par_embedding_levels_ex(
    const FriBidiCharType* bidi_types, const FriBidiBracketType* bracket_types,
    const FriBidiStrIndex len, FriBidiParType* pbase_dir,
    FriBidiLevel* embedding_levels) {
  static auto* const f = find<decltype(fribidi_get_par_embedding_levels_ex)>(
      fribidi_library(), "fribidi_get_par_embedding_levels_ex");
  // FriBidi returns the highest level plus one, so 0 can only mean failure: plain left-to-right
  // text, all at level 0, gives 1, and a right-to-left word within it, at level 1, gives 2. On
  // this path `pbase_dir` and `embedding_levels` stay as the caller left them.
  if (f == nullptr) return 0;
  return f(bidi_types, bracket_types, len, pbase_dir, embedding_levels);
}

}  // extern "C"
