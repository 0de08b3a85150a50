// Text from outside (an environment variable's value, a file name) made
// safe to show on a terminal: its control characters and the bytes that
// are not UTF-8 shown as visible marks, as the PDF listing draws them, so
// that no escape sequence reaches the terminal.
#pragma once

#include <string>
#include <string_view>

namespace vellix {

/// `text` with each C0 control and DEL as "^" and a letter ("^[" for ESC,
/// "^?" for DEL), each C1 control as "<U+0085>", and each byte that is not
/// UTF-8 as "<FF>"; everything else as it is.
std::string visible_text(std::string_view text);

}  // namespace vellix
