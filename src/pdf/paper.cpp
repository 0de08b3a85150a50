#include "pdf/paper.h"

#include <array>

namespace vellix {
namespace {

// A4 is 210 x 297 mm, exactly 595.2755... x 841.8897... pt. The sizes are
// constants rounded to a thousandth of a point, as libpaper gives them, so
// that every build starts from the same figures; a thousandth of a point is
// far below what a printer can show.
constexpr double kA4Width = 595.276;
constexpr double kA4Height = 841.890;
constexpr bool within_thousandth(double points, double mm) {
  double exact = mm * 72 / 25.4;
  return points - exact < 0.0005 && exact - points < 0.0005;
}
static_assert(within_thousandth(kA4Width, 210));
static_assert(within_thousandth(kA4Height, 297));

struct KnownPaper {
  std::string_view name;
  double width;
  double height;
};
constexpr std::array<KnownPaper, 2> kPapers{{
    {"letter", 612, 792},
    {"a4", kA4Width, kA4Height},
}};
constexpr std::string_view kKnownNames = "letter, a4";

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// `from` says where a name that the command line did not give came from, so
// that a user can find and mend the setting, or override it.
std::optional<PaperSize> known_or_error(std::string_view name,
                                        std::string_view from,
                                        std::string* err) {
  if (std::optional<PaperSize> paper = paper_named(name)) return paper;
  std::string message = "unknown paper size: '";
  message.append(name).append("'");
  if (!from.empty()) message.append(" in ").append(from);
  message.append(" (known sizes: ").append(kKnownNames);
  if (!from.empty()) message.append("; --paper=NAME overrides it");
  message.append(")");
  *err = std::move(message);
  return std::nullopt;
}

}  // namespace

std::optional<PaperSize> paper_named(std::string_view name) {
  for (const KnownPaper& paper : kPapers) {
    if (same_ignoring_case(name, paper.name)) {
      return PaperSize{paper.width, paper.height};
    }
  }
  return std::nullopt;
}

// An empty PAPERSIZE is a name too, and unknown: taking it as unset would
// not help on Linux, where libpaper reads the same variable and would then
// name no paper either, so a papersize file would be passed over silently.
// An empty system name is none.
std::optional<PaperSize> choose_paper(
    std::optional<std::string_view> option, const Environment& env,
    const std::function<bool(std::optional<std::string>*, std::string*)>&
        system_name,
    std::string* err) {
  if (option) return known_or_error(*option, "", err);
  std::optional<std::string> variable = env.get("PAPERSIZE");
  if (variable) return known_or_error(*variable, "PAPERSIZE", err);
  std::optional<std::string> system;
  if (!system_name(&system, err)) return std::nullopt;
  if (system && !system->empty()) {
    return known_or_error(
        *system, "the system's default paper, from PAPERCONF or /etc/papersize",
        err);
  }
  return paper_named("letter");
}

}  // namespace vellix
