#include "text/visible_text.h"

#include "text/utf8_encoder.h"

namespace vellix {

std::string visible_text(std::string_view text) {
  std::string out;
  auto emit = [&out](Decoded d) {
    const Marker marker = marker_for(d);
    if (marker.size != 0) {
      out.append(marker.view());
    } else {
      // Well-formed and not a control: the bytes it came from.
      append_utf8(&out, d.value);
    }
  };
  Utf8Decoder decoder;
  for (char c : text) decoder.feed(static_cast<unsigned char>(c), emit);
  decoder.flush(emit);
  return out;
}

}  // namespace vellix
