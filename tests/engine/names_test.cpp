// Interned names: one id a name, found again by its text, whatever its length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/names.h"

namespace {

TEST(Names, EachNameKeepsOneIdAndNoTwoNamesShareOne) {
  // Every length the hash reads differently (none, bytes, half words, words, words and a tail),
  // names that differ only in their last or middle letter, and enough of them to grow the table.
  std::vector<std::string> names;
  for (size_t length = 0; length <= 40; ++length) names.push_back("n" + std::string(length, 'a'));
  for (char last = '0'; last <= '9'; ++last) names.push_back(std::string("Wait") + last);
  for (char middle = 'a'; middle <= 'z'; ++middle) names.push_back(std::string("Enable") + middle + "Button");
  names.push_back("");

  std::vector<qf::NameId> ids;
  for (auto& name : names) ids.push_back(qf::InternName(name));
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(ids[i]) << names[i];
    EXPECT_EQ(qf::InternName(names[i]), ids[i]) << names[i];
    EXPECT_EQ(qf::FindName(names[i]), ids[i]) << names[i];
    for (size_t k = 0; k < i; ++k) EXPECT_NE(ids[k], ids[i]) << names[i] << " and " << names[k];
  }
  EXPECT_FALSE(qf::FindName("a name nothing interned"));
  EXPECT_FALSE(qf::FindName("EnableaButto"));  // a prefix of an interned name is not one
}

}  // namespace
