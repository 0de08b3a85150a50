// The fallback fonts as a user meets them: fonts made hostile from real
// ones with fontTools, named with --font= or found through a fontconfig
// configuration of the test's own (FONTCONFIG_FILE), and font files that
// are FIFOs or devices.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_binary.h"
#include "support/whole_file.h"

namespace vellix::e2e {
namespace {

namespace fs = std::filesystem;

const char kMono[] =
    "--font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char kWenQuanYi[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kMissing[] =
    "c.txt: line 1: U+4E2D is not in any font (drawn as a box)\r\n";

// Makes `out` with the fontTools script `edit`, run on `font` opened as f.
void make_font(const std::string& font, const std::string& edit,
               const std::string& out) {
  const std::string script =
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "from fontTools.cffLib import SubrsIndex\n"
      "from fontTools.misc.psCharStrings import T2CharString\n"
      "f = TTFont(sys.argv[1], recalcBBoxes=False)\n" +
      edit + "f.save(sys.argv[2])\n";
  RunResult made = run_program("/usr/bin/python3", {"-c", script, font, out});
  ASSERT_EQ(made.status, 0) << made.err;
}

// 中 and the ideographic space drawn by DejaVu Sans's empty space glyph.
const char kEmptyIdeograph[] =
    "for t in f['cmap'].tables:\n"
    "    if t.isUnicode(): t.cmap[0x4E2D] = t.cmap[0x3000] = 'space'\n";

// 中 drawn by Nimbus Mono's B, whose charstring now calls a subroutine that
// calls itself.
const char kEndlessCharstring[] =
    "top = f['CFF '].cff.topDictIndex[0]\n"
    "priv = top.Private\n"
    "if not hasattr(priv, 'Subrs'): priv.Subrs = SubrsIndex()\n"
    "n = len(priv.Subrs)\n"
    "number = n - (107 if n + 1 < 1240 else 1131)\n"
    "priv.Subrs.append(T2CharString(program=[number, 'callsubr', 'return']))\n"
    "b = top.CharStrings['B']\n"
    "b.decompile()\n"
    "b.program = [600, number, 'callsubr', 'endchar']\n"
    "for t in f['cmap'].tables:\n"
    "    if t.isUnicode(): t.cmap[0x4E2D] = 'B'\n";

// The PostScript names of the fonts of `pdf`, without their subset tags.
std::vector<std::string> font_names(const std::string& pdf) {
  RunResult fonts = run_program("/usr/bin/pdffonts", {pdf});
  EXPECT_EQ(fonts.status, 0) << fonts.err;
  std::istringstream lines(fonts.out);
  std::string line;
  std::vector<std::string> names;
  for (int i = 0; std::getline(lines, line); ++i) {
    if (i < 2 || line.empty()) continue;
    const std::string name = line.substr(0, line.find(' '));
    names.push_back(name.substr(name.find('+') + 1));
  }
  return names;
}

RunResult run_pdf(const TempDir& dir, const std::vector<std::string>& args,
                  RunOptions options = {}) {
  options.cwd = dir.path();
  options.stdout_path = dir.path() + "/out.pdf";
  options.set_env.emplace("SOURCE_DATE_EPOCH", "1700000000");
  if (options.timeout_seconds == 120) options.timeout_seconds = 30;
  return run_vellix(args, options);
}

TEST(FontFallbackE2E, AGlyphThatDrawsNothingIsMissingFromItsFont) {
  TempDir dir;
  const std::string empty = dir.path() + "/empty.ttf";
  const std::string endless = dir.path() + "/endless.otf";
  make_font(kDejaVuSans, kEmptyIdeograph, empty);
  make_font("/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf",
            kEndlessCharstring, endless);
  // 中, then the ideographic space, which DejaVu Sans Mono lacks too.
  dir.write("c.txt", "a\xe4\xb8\xad\xe3\x80\x80z\n");
  struct Case {
    const char* what;
    std::vector<std::string> fonts;  // after the main font
    std::vector<std::string> used;   // after the main font
    std::string err;
  };
  const std::string wqy = std::string("--font=") + kWenQuanYi;
  const Case cases[] = {
      // The blank takes the empty glyph; the ideograph the next font's.
      {"an empty glyph, then a font that draws it",
       {"--font=" + empty, wqy},
       {"WenQuanYiMicroHei", "DejaVuSans"},
       ""},
      {"an empty glyph alone", {"--font=" + empty}, {"DejaVuSans"}, kMissing},
      {"an endless charstring, then a font that draws it",
       {"--font=" + endless, wqy},
       {"WenQuanYiMicroHei"},
       ""},
      {"an endless charstring alone",
       {"--font=" + endless},
       {},
       "c.txt: line 1: U+4E2D is not in any font (drawn as a box; 2 such "
       "characters in all)\r\n"},
  };
  // The system offers no fonts of its own.
  const RunOptions no_system{
      .set_env = {
          {"FONTCONFIG_FILE",
           dir.write("none.conf",
                     "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
                         dir.path() + "/cache</cachedir></fontconfig>\n")}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--pdf", kMono};
    args.insert(args.end(), c.fonts.begin(), c.fonts.end());
    args.push_back("c.txt");
    RunResult r = run_pdf(dir, args, no_system);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    std::vector<std::string> used = {"DejaVuSansMono"};
    used.insert(used.end(), c.used.begin(), c.used.end());
    EXPECT_EQ(font_names(dir.path() + "/out.pdf"), used);
  }
}

// A fontconfig configuration of the folder `fonts` alone, with its cache
// beside it, made while the folder holds what it holds now.
std::string cached_configuration(const TempDir& dir, const std::string& fonts) {
  std::string conf =
      dir.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" +
                                  fonts + "</dir><cachedir>" + dir.path() +
                                  "/cache</cachedir></fontconfig>\n");
  RunResult listed =
      run_program("/usr/bin/fc-list", {},
                  RunOptions{.set_env = {{"FONTCONFIG_FILE", conf}}});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out, "");
  return conf;
}

TEST(FontFallbackE2E, AFontThatIsNoRegularFileIsRefusedUnread) {
  TempDir dir;
  dir.write("c.txt", "a\xe4\xb8\xadz\n");
  fs::create_directory(dir.path() + "/fonts");
  const std::string font = dir.path() + "/fonts/cjk.ttc";
  fs::copy_file(kWenQuanYi, font);
  const std::string conf = cached_configuration(dir, dir.path() + "/fonts");
  // The font becomes a FIFO that fontconfig's cache still lists as the
  // font it was: the folder keeps its time, so the cache stays valid.
  const auto folder_time = fs::last_write_time(dir.path() + "/fonts");
  fs::remove(font);
  ASSERT_EQ(mkfifo(font.c_str(), 0600), 0);
  fs::last_write_time(dir.path() + "/fonts", folder_time);
  // A writer that never writes: a read would wait for ever.
  const int writer = ::open(font.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);

  RunResult named = run_pdf(dir, {"--pdf", kMono, "--font=" + font, "c.txt"});
  EXPECT_FALSE(named.timed_out);
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err,
            "Vellix: " + font + ": is a pipe or FIFO, not a font file\r\n");

  RunResult found = run_pdf(dir, {"--pdf", kMono, "c.txt"},
                            RunOptions{.set_env = {{"FONTCONFIG_FILE", conf}}});
  EXPECT_FALSE(found.timed_out);
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.err, kMissing);
  EXPECT_EQ(font_names(dir.path() + "/out.pdf"),
            std::vector<std::string>{"DejaVuSansMono"});
  ::close(writer);
}

TEST(FontFallbackE2E, CandidatesFoundWantingAreNotKept) {
  // 100 faces that fontconfig says have 中, rewritten in place (the
  // folder's time unchanged) as DejaVu Sans, which lacks it: each is read,
  // found wanting and let go, where all of them were kept (89 MB).
  TempDir dir;
  dir.write("c.txt", "a\xe4\xb8\xadz\n");
  const std::string fonts = dir.path() + "/fonts";
  fs::create_directory(fonts);
  make_font(kDejaVuSans, kEmptyIdeograph, fonts + "/claims.ttf");
  const std::string claims = testing::read_whole_file(fonts + "/claims.ttf");
  for (int i = 0; i < 100; ++i)
    dir.write("fonts/f" + std::to_string(i) + ".ttf", claims);
  fs::remove(fonts + "/claims.ttf");
  const std::string conf = cached_configuration(dir, fonts);
  const std::string lacks = testing::read_whole_file(kDejaVuSans);
  for (int i = 0; i < 100; ++i) {
    std::ofstream(fonts + "/f" + std::to_string(i) + ".ttf",
                  std::ios::binary | std::ios::in | std::ios::out)
        << lacks;
    ::truncate((fonts + "/f" + std::to_string(i) + ".ttf").c_str(),
               static_cast<off_t>(lacks.size()));
  }
  RunResult r = run_pdf(dir, {"--pdf", kMono, "c.txt"},
                        RunOptions{.set_env = {{"FONTCONFIG_FILE", conf}}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kMissing);
#ifndef VELLIX_SANITIZED
  // A sanitizer's shadow memory, and its quarantine of blocks freed, hold
  // far more than this.
  EXPECT_LT(r.max_rss_kb, 40 * 1024);
#endif
}

}  // namespace
}  // namespace vellix::e2e
