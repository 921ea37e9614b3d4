/*
 * Checks conversion between UTF-8 and single-byte Windows-1251 in both directions, and that the
 * Try form answers with an empty optional for text it cannot convert.
 */
#include <gtest/gtest.h>

#include "model/TextEncoding.h"

namespace kaldo {
namespace {

TEST(TextEncoding, RoundTripsCyrillicAndAscii) {
  const std::string utf8 = "Процедура main; ЁёЯя abc";
  const std::string cp = Utf8ToCp1251(utf8);
  EXPECT_EQ(cp.size(), 24u);  // one byte per character
  EXPECT_EQ(static_cast<unsigned char>(cp[0]), 0xCF);  // П
  EXPECT_EQ(static_cast<unsigned char>(cp[16]), 0xA8);  // Ё
  EXPECT_EQ(Cp1251ToUtf8(cp), utf8);
}

TEST(TextEncoding, EveryAssignedByteRoundTrips) {
  std::string all;
  // Windows-1251 assigns no character to 0x98, so it is left out; with zero skipped too, 254 bytes
  // remain.
  for (int b = 1; b < 256; ++b)
    if (b != 0x98) all.push_back(static_cast<char>(b));
  auto back = TryUtf8ToCp1251(Cp1251ToUtf8(all));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
}

TEST(TextEncoding, RefusesUnrepresentableCharacters) {
  EXPECT_FALSE(TryUtf8ToCp1251("日本").has_value());
  EXPECT_FALSE(TryUtf8ToCp1251("\xFF\xFE").has_value());
  EXPECT_EQ(TryUtf8ToCp1251("").value(), "");
}

}  // namespace
}  // namespace kaldo
