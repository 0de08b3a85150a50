#include "pdf/deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace vellix {
namespace {

// `in` inflated plainly by zlib, or "(damaged)".
std::string inflated(const std::string& in, size_t size) {
  std::string out(size + 1, '\0');
  uLongf got = static_cast<uLongf>(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &got,
                 reinterpret_cast<const Bytef*>(in.data()),
                 static_cast<uLong>(in.size())) != Z_OK)
    return "(damaged)";
  out.resize(got);
  return out;
}

std::string noise(size_t size) {
  std::mt19937 random(7);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

TEST(DeflateTest, EachStreamInflatesToItsInputWhateverCameBefore) {
  const std::string text = "int main(void) { return 0; }\r\n";
  std::string repeated;
  for (int i = 0; i < 20000; ++i) repeated += text;
  const std::string inputs[] = {
      "", "a", text, repeated, noise(1 << 20), std::string(1 << 16, '\0')};
  for (int level : {1, 6, 9}) {
    Deflater deflater(level);
    for (const std::string& in : inputs) {
      SCOPED_TRACE(testing::Message()
                   << "level " << level << ", " << in.size() << " bytes");
      std::string out = "left from before", err;
      ASSERT_TRUE(deflater.compress(in, &out, &err)) << err;
      EXPECT_EQ(inflated(out, in.size()), in);
      // A fresh compressor gives the same bytes: streams do not depend on
      // what the compressor did before.
      std::string fresh;
      ASSERT_TRUE(Deflater(level).compress(in, &fresh, &err)) << err;
      EXPECT_EQ(fresh, out);
    }
  }
  // Text compresses; noise costs at most zlib's few bytes of framing.
  Deflater deflater(6);
  std::string out, err;
  ASSERT_TRUE(deflater.compress(repeated, &out, &err));
  EXPECT_LT(out.size(), repeated.size() / 100);
  ASSERT_TRUE(deflater.compress(noise(1 << 20), &out, &err));
  EXPECT_LT(out.size(), (1u << 20) + 1024);
}

}  // namespace
}  // namespace vellix
