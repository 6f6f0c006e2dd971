// Reading a data file: its whole text, byte for byte, or a refusal naming it; never a wait.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/platform/assets.h"
#include "support/test_support.h"

namespace {

TEST(AssetsReadText, ReadsARegularFileWholeAndRefusesAnythingElse) {
  qf::test::TempDir dir;
  const std::string binary("a\0b\r\n\xff", 6);
  std::ofstream(dir.file("binary.json"), std::ios::binary) << binary;
  std::ofstream(dir.file("empty.json"), std::ios::binary);
  const std::string big(200000, 'x');
  std::ofstream(dir.file("big.json"), std::ios::binary) << big;
  std::filesystem::create_directory(dir.path() / "folder.json");
  ASSERT_EQ(mkfifo(dir.file("pipe.json").c_str(), 0600), 0);
  // Sparse: one byte over the limit, without writing 64 MB.
  std::ofstream(dir.file("huge.json"), std::ios::binary);
  std::filesystem::resize_file(dir.path() / "huge.json", qf::Assets::kMaxTextBytes + 1);

  const struct {
    const char* file;
    std::optional<std::string> text;  // nullopt: refused with `message`
    const char* message;
  } cases[] = {
      {"binary.json", binary, ""},
      {"empty.json", "", ""},
      {"big.json", big, ""},
      {"missing.json", std::nullopt, "cannot be read"},
      {"folder.json", std::nullopt, "cannot be read"},
      {"pipe.json", std::nullopt, "cannot be read"},
      {"huge.json", std::nullopt, "larger than 64 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string error;
    EXPECT_EQ(qf::Assets::ReadText(dir.file(c.file), &error), c.text);
    EXPECT_EQ(error, c.text ? "" : dir.file(c.file) + ": " + c.message);
  }
}

}  // namespace
