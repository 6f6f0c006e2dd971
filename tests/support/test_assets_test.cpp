// The assets the tests run on: the shipped files, none missing and none added, in which no address
// a run would request leads off this machine.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Files(const fs::path& root) {
  std::set<std::string> names;
  for (auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), root).string());
  return names;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every web address in a file, up to the closing quote of its JSON string.
std::vector<std::string> Addresses(const std::string& text) {
  static const std::regex address(R"(https?://[^"\s]*)", std::regex::icase);
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), address); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  return found;
}

TEST(TestAssetsTest, HoldEveryShippedFileAndOnlyLoopbackOrStoreAddresses) {
  const fs::path shipped = fs::path(qf::test::SourceDir()) / "assets";
  const fs::path test = qf::test::TestAssets();
  ASSERT_EQ(Files(test), Files(shipped));

  for (const std::string& name : Files(test)) {
    SCOPED_TRACE(name);
    const std::string text = Read(test / name), original = Read(shipped / name);
    if (text != original) EXPECT_EQ(fs::path(name).extension(), ".json") << "only documents are rewritten";
    for (const std::string& url : Addresses(text)) {
      // The store's pages are only opened (a headless run records them); everything else is asked.
      const bool store = url.starts_with("https://play.google.com/store/");
      EXPECT_TRUE(store || url.starts_with("http://127.0.0.1:9/")) << url;
    }
  }
  // The probe's address is data of the shipped resource, so it is moved too.
  EXPECT_THAT(Read(test / "resources/CrossPromotion.json"),
              ::testing::HasSubstr("http://127.0.0.1:9/www.gstatic.com/generate_204"));
}

TEST(TestAssetsTest, TheirPortRefuses) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(9);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int result = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
  const int error = errno;
  close(fd);
  EXPECT_EQ(result, -1) << "something listens on 127.0.0.1:9; the tests' house ads would reach it";
  EXPECT_EQ(error, ECONNREFUSED);
}

}  // namespace
