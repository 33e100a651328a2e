/*
 * Tests how a list of words is built from lines of source, with each word keeping its text, its
 * 0-based line and its 1-based column. Columns count characters, not bytes, and a tab counts as
 * two columns. Parse may rewrite the vector it is given, splitting items that hold line breaks
 * into separate lines. Separators split words even inside them, and the longest one wins. Other
 * methods rebuild or join text over ranges of words, and the parse that runs last decides what
 * those methods see.
 */
#include "text/text_word_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "text/string_helpers.h"

namespace ambrix {
namespace {

using ::testing::ElementsAre;

// Three parallel vectors, one entry per word in parse order, so equal indices describe the same
// word.
struct Split {
  std::vector<std::string> texts;
  std::vector<int> cols;
  std::vector<int> lines;
};

Split SplitLines(std::vector<std::string> lines, std::vector<std::string> separators) {
  TTextWordList list;
  list.Separators = std::move(separators);
  list.Parse(lines);
  Split s;
  for (int i = 0; i < list.Count(); ++i) {
    s.texts.emplace_back(list.Words(i).Text);
    s.cols.push_back(list.Words(i).Col);
    s.lines.push_back(list.Words(i).Line);
  }
  return s;
}

TEST(TextWordList, SplitsAtBlanksAndSeparatorsWithColumns) {
  const Split s = SplitLines({"create table t(a int,b int)"}, {"(", ")", ","});
  EXPECT_THAT(s.texts, ElementsAre("create", "table", "t", "(", "a", "int", ",", "b", "int", ")"));
  // Columns are 1-based characters: "t" sits at 14 and "(" right after it at 15, with no blank
  // needed between them.
  EXPECT_THAT(s.cols, ElementsAre(1, 8, 14, 15, 16, 18, 21, 22, 24, 27));
}

TEST(TextWordList, CountsColumnsInCharacters) {
  const Split s = SplitLines({"имя_таблицы.колонка , x"}, {".", ","});
  EXPECT_THAT(s.texts, ElementsAre("имя_таблицы", ".", "колонка", ",", "x"));
  // "имя_таблицы" is 11 characters but 21 bytes, so "." lands on column 12, not 22.
  EXPECT_THAT(s.cols, ElementsAre(1, 12, 13, 21, 23));
}

TEST(TextWordList, CountsATabAsTwoColumnsAndKeepsIt) {
  std::vector<std::string> lines{"\tgo", "a\tb", "\xd0\xaf\tc"};
  TTextWordList list;
  list.Parse(lines);
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list.Words(0).Text, "go");
  EXPECT_EQ(list.Words(0).Col, 3);
  // "a" takes column 1 and the tab columns 2 and 3, so "b" is at 4; "Я" is two bytes but one
  // column, so "c" is at 4 as well.
  EXPECT_EQ(list.Words(2).Col, 4);
  EXPECT_EQ(list.Words(4).Col, 4);  // one Cyrillic letter, then a tab
  // The tabs are still in the lines after parsing; only the columns widen them.
  EXPECT_THAT(lines, ElementsAre("\tgo", "a\tb", "\xd0\xaf\tc"));
}

TEST(TextWordList, GivesTheSourceBetweenTwoWordsExactly) {
  std::vector<std::string> lines{"a \t b  ", "", " \tc d"};
  TTextWordList list;
  list.Parse(lines);
  ASSERT_EQ(list.Count(), 4);
  std::string out;
  list.SourceBetween(0, 1, out);
  EXPECT_EQ(out, " \t ");
  list.SourceBetween(1, 2, out);
  // Each line boundary comes back as CR LF, the empty line giving a second one, and the blanks
  // before "c" are kept as they stand.
  EXPECT_EQ(out, "  \r\n\r\n \t");
  list.SourceBetween(0, -1, out);
  // With -1 as the second index, the text runs from the end of word 0 to the end of its line,
  // trailing blanks included.
  EXPECT_EQ(out, " \t b  ");
  list.SourceBetween(2, 3, out);
  EXPECT_EQ(out, " ");
}

TEST(CopyTextRange, CountsColumnsAsTheWordsDo) {
  const std::vector<std::string> lines{"\tab\tcd", "x\ty"};
  std::vector<std::string> out;
  // Positions are {line, column}, both ends inclusive: the tab spans columns 1-2, so column 3 is
  // "a" and column 6 ends the second tab.
  CopyTextRange(lines, {0, 3}, {0, 6}, out);  // "ab" at 3-4, the tab 5-6
  EXPECT_THAT(out, ElementsAre("ab\t"));
  CopyTextRange(lines, {0, 7}, {1, 1}, out);
  EXPECT_THAT(out, ElementsAre("cd", "x"));
  // A column inside a tab maps to the byte of that tab.
  EXPECT_EQ(ColumnByteOffset("\tab", 2), 0u);  // inside the tab
  EXPECT_EQ(ColumnByteOffset("\tab", 3), 1u);
  EXPECT_EQ(ColumnCount("\t\xd0\xaf"), 3);
}

// Columns as a reader counts them, one character at a time: a tab is
// kTabSize, a UTF-8 continuation byte nothing.
int ColumnsOneByOne(std::string_view text) {
  int columns = 0;
  // The comparison adds one for each byte that is not a UTF-8 continuation byte. For "Я", 0xD0
  // counts 1 and 0xAF counts 0.
  for (const char c : text) columns += c == '\t' ? kTabSize : (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

// Long texts are counted eight bytes at a time: every prefix of texts longer
// than that, with tabs and Cyrillic letters at every offset, gives the
// columns of the plain count.
TEST(ColumnCount, CountsLongTextsAsCharacterByCharacter) {
  for (const std::string text : {"a\tЯb\t\t cd ЯЯ\tefgh ijklm\tn", "\t\t\t\t\t\t\t\t\t\t", "Язык таблицы\tи колонки",
                                 "plain ascii text of some length"}) {
    for (std::size_t n = 0; n <= text.size(); ++n) {
      const std::string_view prefix(text.data(), n);
      // Prefixes also end halfway through a two-byte letter, where the lead byte alone still
      // counts one column.
      EXPECT_EQ(ColumnCount(prefix), ColumnsOneByOne(prefix)) << "prefix of " << n << " bytes of " << text;
    }
  }
}

TEST(TextWordList, GivesLongLinesWithTabsAndLettersTheColumnsOfTheirCharacters) {
  const Split s = SplitLines({"\t[Имя_колонки]\t[int] NOT NULL ,\tЯ\t\tx", "0123456789\tЯ"}, {"[", "]", ","});
  EXPECT_THAT(s.texts, ElementsAre("[", "Имя_колонки", "]", "[", "int", "]", "NOT", "NULL", ",", "Я", "x", "0123456789",
                                   "Я"));
  // After "," at 33, the tab spans 34-35, "Я" is at 36, and two tabs fill 37-40, so "x" is at 41.
  EXPECT_THAT(s.cols, ElementsAre(3, 4, 15, 18, 19, 22, 24, 28, 33, 36, 41, 1, 13));
}

// Every word of a line with tabs, before its last tab and after it, ASCII
// or not, stands at the columns a reader counts up to its first byte.
TEST(TextWordList, PlacesEveryWordOfALineWithTabsAtTheColumnsBeforeIt) {
  const std::vector<std::string> source{"\t[name]\t[int] NOT NULL ,\t\tx  y,z", "\t\tselect a,\tb", "a\tb c\t",
                                        "x\tЯ\tb c", "\t\t\t", "no tabs here"};
  // Parse runs on a copy, so the searches below look in lines it cannot have rewritten.
  std::vector<std::string> lines = source;
  TTextWordList list;
  list.Separators = {"[", "]", ","};
  list.Parse(lines);
  // There are 13 words on the first line, then 4, 3, 4, 0 and 3 on the others.
  ASSERT_EQ(list.Count(), 27);
  int line = -1;
  std::size_t cursor = 0;  // where the next word is looked for in its line
  for (int i = 0; i < list.Count(); ++i) {
    const TTextWord w = list.Words(i);
    // Each line is searched from its start; within a line, the search resumes after the last word
    // found, so a repeated word like "b" matches its own place.
    if (w.Line != line) cursor = 0;
    line = w.Line;
    const std::string& text = source[static_cast<std::size_t>(line)];
    const std::size_t at = text.find(w.Text, cursor);
    ASSERT_NE(at, std::string::npos) << w.Text;
    EXPECT_EQ(w.Col, ColumnsOneByOne(std::string_view(text).substr(0, at)) + 1) << w.Text << " in " << text;
    cursor = at + w.Text.size();
  }
}

TEST(TextWordList, SplitsLongItemsHoldingLineBreaks) {
  std::vector<std::string> lines{"select something\r\nfrom a_long_table_name\rwhere", "x"};
  TTextWordList list;
  list.Parse(lines);
  EXPECT_THAT(lines, ElementsAre("select something", "from a_long_table_name", "where", "x"));
  EXPECT_EQ(list.Words(list.Count() - 1).Line, 3);
}

TEST(TextWordList, SplitsItemsHoldingLineBreaks) {
  std::vector<std::string> lines{"a\r\nb\rc\nd", "e"};
  TTextWordList list;
  list.Parse(lines);
  EXPECT_THAT(lines, ElementsAre("a", "b", "c", "d", "e"));
  EXPECT_EQ(list.Words(4).Line, 4);
}

TEST(TextWordList, SplitsAtLongestSeparator) {
  EXPECT_THAT(SplitLines({"a--b"}, {"-", "--"}).texts, ElementsAre("a", "--", "b"));
  EXPECT_THAT(SplitLines({"a--b"}, {"-"}).texts, ElementsAre("a", "-", "-", "b"));
  // At "<>", both "<" and "<>" match, and the longer one is taken.
  EXPECT_THAT(SplitLines({"x<>y<=z<w"}, {"<", "<>", "<="}).texts,
              ElementsAre("x", "<>", "y", "<=", "z", "<", "w"));
}

TEST(TextWordList, LetterSeparatorsMatchAnyCaseInsideWords) {
  const Split s = SplitLines({"xAndy ИЛИили"}, {"and", "или"});
  // Each matched word keeps the case it has in the source.
  EXPECT_THAT(s.texts, ElementsAre("x", "And", "y", "ИЛИ", "или"));
  EXPECT_THAT(s.cols, ElementsAre(1, 2, 5, 7, 10));
}

TEST(TextWordList, NormalisesSeparators) {
  TTextWordList list;
  list.Separators = {" ; ", "  ", "\t", "b"};
  std::vector<std::string> lines{"a;b"};
  list.Parse(lines);
  // Each separator is trimmed and upper-cased, and blank ones are dropped.
  EXPECT_THAT(list.Separators, ElementsAre(";", "B"));
  EXPECT_EQ(list.Count(), 3);
}

TEST(TextWordList, ANewSeparatorListTakesEffectAtTheNextParse) {
  TTextWordList list;
  std::vector<std::string> lines{"a(b)c"};
  list.Separators = {"("};
  list.Parse(lines);
  EXPECT_EQ(list.JoinWords(0, 9), "a ( b)c");
  list.Separators = {")"};
  list.Parse(lines);
  EXPECT_EQ(list.JoinWords(0, 9), "a(b ) c");
  // Separators given with the call are used without touching `Separators`.
  list.Parse(lines, {"(", ")"});
  // A list passed to Parse overrides Separators for that call alone, and an empty list means no
  // separators at all.
  EXPECT_EQ(list.JoinWords(0, 9), "a ( b ) c");
  EXPECT_THAT(list.Separators, ElementsAre(")"));
  list.Parse(lines, {});
  EXPECT_EQ(list.JoinWords(0, 9), "a(b)c");
}

TEST(TextWordList, BlankLinesAndTrailingBlanksYieldNothing) {
  const Split s = SplitLines({"", "   ", "x   ", "\t"}, {","});
  EXPECT_THAT(s.texts, ElementsAre("x"));
  EXPECT_THAT(s.lines, ElementsAre(2));
}

TEST(TextWordList, JoinsWords) {
  TTextWordList list;
  std::vector<std::string> lines{"w0 w1", "w2 w3"};
  list.Parse(lines);
  // The second argument is a count, cut short at the last word; starting past the end or giving a
  // count of 0 yields "".
  EXPECT_EQ(list.JoinWords(2, 5), "w2 w3");
  EXPECT_EQ(list.JoinWords(0, 2), "w0 w1");
  EXPECT_EQ(list.JoinWords(4, 1), "");
  EXPECT_EQ(list.JoinWords(1, 0), "");
  EXPECT_TRUE(list.IsLastOnLine(1));
  EXPECT_FALSE(list.IsLastOnLine(2));
  EXPECT_TRUE(list.IsLastOnLine(3));
}

TEST(TextWordList, RebuildsTextWithSourceGaps) {
  TTextWordList list;
  list.Separators = {"'"};
  std::vector<std::string> lines{"' a  b '"};
  list.Parse(lines);
  ASSERT_EQ(list.Count(), 4);
  // Both indices are inclusive, and the blank after "b", before the closing quote, is kept.
  EXPECT_EQ(list.RebuildText(1, 2), "a  b ");

  TTextWordList multi;
  std::vector<std::string> two{"z", "  x", "    y"};
  multi.Parse(two);
  // The leading blanks of the next line are part of the source gap, so "    y" keeps them.
  EXPECT_EQ(multi.RebuildText(1, 2), "x\r\n    y");
  std::vector<std::string> gap{"a", "", "  b c"};
  multi.Parse(gap);
  EXPECT_EQ(multi.RebuildText(0, 1), "a\r\n\r\n  b ");
}

}  // namespace
}  // namespace ambrix
