#include "text/utf8.h"

#include <gtest/gtest.h>

namespace ambrix {
namespace {

TEST(Utf8, CountsCharactersNotBytes) {
  EXPECT_EQ(Utf8Length(""), 0u);
  EXPECT_EQ(Utf8Length("abc"), 3u);
  EXPECT_EQ(Utf8Length("Таблица"), 7u);
  EXPECT_EQ(Utf8Length("a€b"), 3u);
  EXPECT_EQ(Utf8Length("😀"), 1u);
}

TEST(Utf8, ConvertsBetweenCharIndexAndByteOffset) {
  const std::string s = "аб-c€d";  // 2+2+1+1+3+1 bytes
  EXPECT_EQ(Utf8ByteOffset(s, 0), 0u);
  EXPECT_EQ(Utf8ByteOffset(s, 2), 4u);
  EXPECT_EQ(Utf8ByteOffset(s, 4), 6u);
  EXPECT_EQ(Utf8ByteOffset(s, 5), 9u);
  EXPECT_EQ(Utf8ByteOffset(s, 99), s.size());
  EXPECT_EQ(Utf8CharIndex(s, 4), 2u);
  EXPECT_EQ(Utf8CharIndex(s, 9), 5u);
  EXPECT_EQ(Utf8CharIndex(s, 999), 6u);
}

TEST(Utf8, MapsCaseOfTheCp1251Repertoire) {
  EXPECT_EQ(UpperCase("abc xyz"), "ABC XYZ");
  EXPECT_EQ(UpperCase("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"), "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
  EXPECT_EQ(LowerCase("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"), "абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
  EXPECT_EQ(UpperCase("ђѓєѕіїјљњћќўџґ"), "ЂЃЄЅІЇЈЉЊЋЌЎЏҐ");
  EXPECT_EQ(LowerCase("ЂЃЄЅІЇЈЉЊЋЌЎЏҐ"), "ђѓєѕіїјљњћќўџґ");
  // Letters outside the code page keep their case; so do digits and signs.
  EXPECT_EQ(UpperCase("ѝéß1_@"), "ѝéß1_@");
  EXPECT_EQ(LowerCase("ЍÉ"), "ЍÉ");
  EXPECT_EQ(UpperChar(U'ё'), U'Ё');
  EXPECT_EQ(LowerChar(U'Ґ'), U'ґ');
}

// ASCII is mapped eight bytes at a time: every byte value at every place of
// texts of any length maps as it does alone, the neighbours of 'a', 'z',
// 'A' and 'Z' ('`', '{', '@', '[') among them, with or without a Cyrillic
// letter before it that moves where the eight-byte steps fall.
TEST(Utf8, MapsEveryAsciiByteAtEveryPlace) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (const std::string lead : {"", "\xD0\xB6", "\xD0\x96x"}) {
    for (std::size_t n = 1; n <= 20; ++n) {
      for (std::size_t at = 0; at < n; ++at) {
        for (int b = 1; b < 128; ++b) {
          std::string ascii(n, 'q');
          for (std::size_t k = 0; k < n; ++k) ascii[k] = k % 2 ? 'M' : 'q';
          ascii[at] = static_cast<char>(b);
          std::string up = ascii, down = ascii;
          for (char& c : up) c = upper(c);
          for (char& c : down) c = lower(c);
          const std::string leadUp = UpperCase(lead), leadDown = LowerCase(lead);
          ASSERT_EQ(UpperCase(lead + ascii), leadUp + up) << n << " " << at << " " << b;
          ASSERT_EQ(LowerCase(lead + ascii), leadDown + down) << n << " " << at << " " << b;
        }
      }
    }
  }
  EXPECT_EQ(UpperCase("\xD0\xB6"), "\xD0\x96");
  EXPECT_EQ(UpperCase("create table [dbo].[ёлка_ABC]@`{[z"), "CREATE TABLE [DBO].[ЁЛКА_ABC]@`{[Z");
  EXPECT_EQ(LowerCase("CREATE TABLE [DBO].[ЁЛКА_abc]@`{[Z"), "create table [dbo].[ёлка_abc]@`{[z");
}

TEST(Utf8, ComparesIgnoringCase) {
  EXPECT_TRUE(SameText("Create Table", "CREATE TABLE"));
  EXPECT_TRUE(SameText("ёлка", "ЁЛКА"));
  EXPECT_FALSE(SameText("ёлка", "ЕЛКА"));
  EXPECT_FALSE(SameText("abc", "abd"));
  EXPECT_FALSE(SameText("abc", "ab"));
  EXPECT_TRUE(EqualsUpper("Таблица", "ТАБЛИЦА"));
  EXPECT_FALSE(EqualsUpper("Таблица", "таблица"));
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_GT(CompareText("Б", "а"), 0);
  EXPECT_EQ(CompareText("Я", "я"), 0);
  EXPECT_LT(CompareText("ab", "AB c"), 0);
}

// The checks pass over ASCII runs several bytes at a time, and the UTF-8 one takes
// two-byte sequences at once: a sequence is judged the same wherever it
// stands in a run, at the end of the text or not.
TEST(Utf8, JudgesASequenceTheSameAtEveryPlaceOfAnAsciiRun) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  for (const Case& c : std::vector<Case>{{"\xD0\x96", true},             // Ж
                                         {"\xC2\x80", true},             // U+0080, the first of two bytes
                                         {"\xDF\xBF", true},             // U+07FF, the last of two bytes
                                         {"\xE2\x82\xAC", true},         // €
                                         {"\xF0\x9F\x98\x80", true},     // four bytes
                                         {"\xC1\xBF", false},            // overlong
                                         {"\xD0" "A", false},             // a lead before ASCII
                                         {"\xD0", false},                // a lead at the end
                                         {"\xD0\xD0\x96", false},        // a lead before another lead
                                         {"\x96", false},                // a continuation byte alone
                                         {"\xED\xA0\x80", false},         // surrogate
                                         {"\xF8\x88\x80\x80\x80", false}}) {  // five bytes
    for (std::size_t before = 0; before <= 40; ++before) {
      for (std::size_t after : {0, 1, 9, 17}) {
        const std::string text = std::string(before, 'a') + c.bytes + std::string(after, 'b');
        EXPECT_EQ(IsValidUtf8(text), c.valid) << "sequence " << testing::PrintToString(c.bytes) << ", before " << before << ", after " << after;
        // The ASCII check passes over runs the same way.
        EXPECT_FALSE(IsAscii(text)) << "before " << before << ", after " << after;
        EXPECT_TRUE(IsAscii(std::string(before, 'a') + std::string(after, 'b')));
      }
    }
  }
}

TEST(Utf8, ValidatesAndDecodes) {
  EXPECT_TRUE(IsValidUtf8("plain ascii and кириллица €"));
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(IsValidUtf8("abc\xD0"));           // truncated
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
  std::string out;
  AppendUtf8(out, U'Ж');
  AppendUtf8(out, U'😀');
  std::size_t pos = 0;
  EXPECT_EQ(DecodeUtf8(out, pos), U'Ж');
  EXPECT_EQ(DecodeUtf8(out, pos), U'😀');
  EXPECT_EQ(pos, out.size());
}

}  // namespace
}  // namespace ambrix
