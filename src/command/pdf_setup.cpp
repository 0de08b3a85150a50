#include "command/pdf_setup.h"

#include "pdf/pdf_date.h"
#include "text/visible_text.h"

namespace vellix {

std::optional<PdfSetup> prepare_pdf(const RunOptions& options, Host& host,
                                    std::string* err) {
  // A PDF on a terminal is unreadable noise that can upset the terminal.
  if (host.out.facts().kind == FileKind::kTerminal) {
    *err =
        "standard output is a terminal; redirect the PDF to a file or a pipe "
        "(vellix --pdf ... > listing.pdf)";
    return std::nullopt;
  }
  PdfSettings settings;
  std::optional<PaperSize> paper = choose_paper(
      options.paper, host.env,
      [&](std::optional<std::string>* name, std::string* why) {
        return host.system.paper_name(name, why);
      },
      err);
  if (!paper) {
    // The message may quote PAPERSIZE or PAPERCONF, whose control bytes
    // would reach the terminal.
    *err = visible_text(*err);
    return std::nullopt;
  }
  settings.form =
      SheetForm(*paper, options.landscape, options.two_up, options.duplex);
  std::optional<int64_t> epoch;
  if (!read_source_date_epoch(host.env, &epoch, err)) {
    *err = visible_text(*err);  // it quotes SOURCE_DATE_EPOCH
    return std::nullopt;
  }
  settings.date = pdf_date_text(epoch.value_or(host.system.now_seconds()));
  settings.clock.latest = epoch;
  const SystemDefaults& system = host.system;
  settings.clock.utc_offset = [&system](int64_t seconds) {
    return system.utc_offset_at(seconds);
  };
  settings.tab_width = options.tab_width;
  settings.workers =
      CompressionPool::workers_for_cores(host.system.usable_cores());
  settings.line_numbers = options.line_numbers;

  for (const std::string& named : options.fonts) {
    if (named.empty()) {
      *err = "--font= names no file";
      return std::nullopt;
    }
  }
  std::optional<std::string> path;
  std::string source = "named by --font=";
  if (!options.fonts.empty()) {
    path = options.fonts.front();
  } else {
    source = "the system's monospaced font";
    if (!host.system.font_file(&path, err)) {
      *err = visible_text(*err);  // it quotes FONTCONFIG_FILE
      return std::nullopt;
    }
  }
  if (!path) {
    *err = "no monospaced TrueType font found; name one with --font=FILE";
    return std::nullopt;
  }
  std::optional<TrueTypeFont> font = load_font_file(host.fs, *path, err);
  if (!font) return std::nullopt;
  // The fonts named after the first are read now, so that one that cannot
  // be used stops the run before anything is written.
  std::vector<TrueTypeFont> named;
  for (size_t i = 1; i < options.fonts.size(); ++i) {
    std::optional<TrueTypeFont> next =
        load_font_file(host.fs, options.fonts[i], err);
    if (!next) return std::nullopt;
    named.push_back(std::move(*next));
  }
  return PdfSetup{
      PdfFonts{std::move(*font),
               FontFallback(std::move(named), &host.fs, &host.system, *path),
               host.system.text_shaping()},
      settings, *path, source};
}

}  // namespace vellix
