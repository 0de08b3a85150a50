// The paper a PDF listing is laid out for: its size by name, and which one a
// run uses (the --paper option, else PAPERSIZE, else the system's default,
// else Letter).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/process.h"

namespace vellix {

/// A paper size in PDF points (1/72 inch).
struct PaperSize {
  double width = 0;
  double height = 0;
};

/// The paper named `name` ("letter", "a4"; case-insensitive), or nothing.
std::optional<PaperSize> paper_named(std::string_view name);

/// The run's paper: `option` (the --paper= value) when given; else PAPERSIZE
/// from `env`; else the system's default, asked of `system_name` only then
/// (libpaper's /etc/papersize on Linux, the user's locale on Windows); else
/// Letter. Nothing with *err ("unknown paper size: NAME") for a name it does
/// not know, or with the system's reason when its setting cannot be read.
std::optional<PaperSize> choose_paper(
    std::optional<std::string_view> option, const Environment& env,
    const std::function<bool(std::optional<std::string>*, std::string*)>&
        system_name,
    std::string* err);

}  // namespace vellix
