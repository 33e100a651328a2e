/*
 * Shared helpers that rewrite rules call: statement searches that pass over comments (and,
 * optionally, string literals), index walks within one word list that step over comments,
 * word-text comparisons, edits of the editable text behind parsed words, alarm marking, and
 * quoting of names for generated SQL. A search collects every match into a vector before
 * returning, so rules can then edit freely while walking the results. Helpers that edit through a
 * parser word first check that its text word still exists and return false when an earlier rule
 * removed it. Insertions, printing and alarms all go through the root list's text list, which is
 * created on first use.
 */
#include "rewriting/rule_conventions.h"

#include <optional>

#include "parser/parser_text_word_list.h"
#include "parser/parser_word_list.h"
#include "rewriting/target_names.h"
#include "rewriting/word_span.h"
#include "text/error.h"
#include "text/quick_hash.h"
#include "text/string_helpers.h"
#include "text/utf8.h"

namespace ambrix {

namespace {

// The types a statement search passes over: comments and string literals,
// or comments only. The context's names are fixed in practice; they are
// normalised once per thread and again only if they change.
const TSearchWords& SkippedTypes(const TConvertContext& Context, bool Strings) {
  // Keeps the two names the lists were built from, so a context with different names causes a
  // rebuild; thread_local gives each thread its own copy.
  struct Cache {
    std::string comment, text;
    std::optional<TSearchWords> both, comments;
  };
  thread_local Cache cache;
  if (!cache.both || !SameBytes(cache.comment, Context.CommentTermName) ||
      !SameBytes(cache.text, Context.TextTermName)) {
    // both is cleared before rebuilding, so if a normalisation throws, the next call finds it
    // empty and rebuilds instead of returning lists for stale names.
    cache.both.reset();
    cache.comments.emplace(TSearchWords{Context.CommentTermName});
    cache.both.emplace(TSearchWords{Context.CommentTermName, Context.TextTermName});
    cache.comment = Context.CommentTermName;
    cache.text = Context.TextTermName;
  }
  // Strings set means string literals are searched as well, so only comments are skipped.
  return Strings ? *cache.comments : *cache.both;
}

std::vector<TParserWord*> Collect(const TConvertContext& Context, TParserWordList& Words,
                                  const TSearchWords& Texts, bool ByStartText, bool Strings) {
  std::vector<TParserWord*> found;
  // ByStartText goes straight to FindAll: SearchStatement passes true, SearchStatementByFirstWord
  // false.
  Words.FindAll(Texts, ByStartText, found, SkippedTypes(Context, Strings));
  return found;
}

TParserTextWordList& TextOf(TParserWordList& Words) {
  TParserTextWordList* text = Words.RootTextList();
  // A root without a text list gets one here, so insertions and printing work even before anything
  // created it.
  if (text == nullptr) text = &Words.Root()->EnsureTextList();
  return *text;
}

// Every Quote is written twice, e.g. Name "a]b" with ']' gives "a]]b", which BracketedName turns
// into "[a]]b]".
std::string Doubled(const std::string& Name, char Quote) {
  std::string out;
  out.reserve(Name.size() + 2);
  for (char c : Name) {
    out += c;
    if (c == Quote) out += c;
  }
  return out;
}

}  // namespace

std::vector<TParserWord*> SearchStatement(const TConvertContext& Context, TParserWordList& Words,
                                          const TSearchWords& Texts) {
  return Collect(Context, Words, Texts, true, false);
}

std::vector<TParserWord*> SearchStatementByFirstWord(const TConvertContext& Context,
                                                     TParserWordList& Words,
                                                     const TSearchWords& Texts) {
  return Collect(Context, Words, Texts, false, false);
}

std::vector<TParserWord*> SearchStatementWithStrings(const TConvertContext& Context,
                                                     TParserWordList& Words,
                                                     const TSearchWords& Texts) {
  return Collect(Context, Words, Texts, true, true);
}

int FindInList(TParserWordList& List, const std::string& Text, int From, int To) {
  // With 4 words, From -2 and To 9 search 0..3, while From 4 returns -1 at once.
  if (From < 0) From = 0;
  if (From >= List.Count()) return -1;
  if (To < 0 || To >= List.Count()) To = List.Count() - 1;
  if (To < From) return -1;
  return List.IndexOfText(From, Text, To);
}

// The significant-word steps run for nearly every word a rule looks at: they
// compare the one type name directly instead of building a type list.
int FirstSignificant(const TConvertContext& Context, TParserWordList& List, int From) {
  // A negative From starts at 0; a From at or past the end falls through to -1.
  for (int i = From < 0 ? 0 : From; i < List.Count(); ++i)
    if (!SameBytes(List[i]->TypeName(), Context.CommentTermName)) return i;
  return -1;
}

int NextSignificant(const TConvertContext& Context, TParserWordList& List, int Index) {
  return FirstSignificant(Context, List, Index + 1);
}

int PrevSignificant(const TConvertContext& Context, TParserWordList& List, int Index) {
  // An Index above Count is clamped, so PrevSignificant(List, List.Count()) yields the last
  // significant word of the list.
  for (int i = (Index > List.Count() ? List.Count() : Index) - 1; i >= 0; --i)
    if (!SameBytes(List[i]->TypeName(), Context.CommentTermName)) return i;
  return -1;
}

int FirstStatementKeyword(TParserWordList& List, int From) {
  if (From < 0) From = 0;
  if (From >= List.Count()) return -1;
  return List.IndexOfTag(From, "main");
}

int FindTerm(TParserWordList& List, const TTerm* Term, int From) {
  if (From < 0) From = 0;
  if (Term == nullptr || From >= List.Count()) return -1;
  return List.IndexOfTerm(From, Term);
}

const std::string& WordText(const TParserWord& Word) { return Word.Text(); }

bool WordTextIs(const TParserWord& Word, std::string_view Text) { return Word.Text() == Text; }

bool WordTextEquals(const TParserWord& Word, std::string_view Text) {
  // Both sides are trimmed and compared ignoring case, so a word text "AS" matches " as ";
  // WordTextIs compares exactly.
  return SameText(Trim(Word.Text()), Trim(Text));
}

bool IsType(const TParserWord& Word, std::string_view TypeName) { return SameBytes(Word.TypeName(), TypeName); }

bool IsComment(const TConvertContext& Context, const TParserWord& Word) {
  return SameBytes(Word.TypeName(), Context.CommentTermName);
}

std::string FirstChildText(const TParserWord& Word) {
  // A word with no children list, or an empty one, gives an empty string.
  if (!Word.Children || Word.Children->Empty()) return {};
  return Word.Children->Words(0)->Text();
}

std::string PrintedText(TParserWordList& Words, TParserTextWord& First, TParserTextWord& Last) {
  std::vector<std::string> lines;
  TextOf(Words).Print(&First, &Last, lines);
  std::string joined;
  // Lines are joined by single line feeds with none after the last; Trim then drops blanks around
  // the whole text.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += lines[i];
  }
  return std::string(Trim(joined));
}

bool SetWordText(TParserWord& Word, const std::string& Text) {
  // A null start text word means an earlier rule deleted it: nothing is written and false tells
  // the caller.
  if (Word.StartTextWord == nullptr) return false;
  Word.StartTextWord->Text = Text;
  return true;
}

bool DeleteStartWord(TParserWord& Word, bool KeepLayout) {
  TParserTextWord* start = Word.StartTextWord;
  if (start == nullptr) return false;
  start->Owner->Delete(start, KeepLayout);
  return true;
}

bool DeleteEndWord(TParserWord& Word, bool KeepLayout) {
  TParserTextWord* end = Word.EndTextWord;
  if (end == nullptr) return false;
  end->Owner->Delete(end, KeepLayout);
  return true;
}

bool DeleteDelimiters(TParserWord& Word, bool KeepStartLayout) {
  if (Word.StartTextWord == nullptr) return false;
  // The end text word is read before the start is deleted, and it is always deleted without
  // keeping its layout, so only the opening delimiter's spacing can carry over.
  TParserTextWord* end = Word.EndTextWord;
  DeleteStartWord(Word, KeepStartLayout);
  if (end != nullptr) end->Owner->Delete(end, false);
  return true;
}

bool DeleteWhole(TParserWord& Word, bool KeepLayout) {
  TParserTextWord* start = Word.StartTextWord;
  if (start == nullptr) return false;
  // Everything from the start text word through the word's last text word goes in one range
  // deletion.
  start->Owner->DeleteRange(start, Word.LastTextWord(), KeepLayout);
  return true;
}

void DeleteTextRange(TParserTextWord& First, TParserTextWord& Last, bool KeepLayout) {
  First.Owner->DeleteRange(&First, &Last, KeepLayout);
}

TParserTextWord& InsertTextBefore(TParserWordList& Words, TParserTextWord* At, const std::string& Text,
                                  int Spaces, int LineBreaks, bool Glued) {
  return *TextOf(Words).InsertBefore(nullptr, true, Glued, Spaces, LineBreaks, At, Text);
}

TParserTextWord& InsertTextAfter(TParserWordList& Words, TParserTextWord& At, const std::string& Text,
                                 int Spaces, int LineBreaks, bool Glued) {
  return *TextOf(Words).InsertAfter(nullptr, true, Glued, Spaces, LineBreaks, &At, Text);
}

TParserTextWord& AppendText(TParserWordList& Words, const std::string& Text, int Spaces, int LineBreaks) {
  return *TextOf(Words).Append(nullptr, true, Spaces, LineBreaks, Text);
}

TParserTextWord* FirstTextWord(TParserWordList& Words) {
  TParserTextWordList* text = Words.RootTextList();
  return text == nullptr ? nullptr : text->First();
}

void MarkAlarm(TParserWordList& Words, TParserTextWord* At, const std::string& VarName, std::string_view Word) {
  // One line of at most 128 characters, as an alarm's word is kept.
  std::string word;
  word.reserve(Word.size());
  int characters = 0;
  // Counts characters, not bytes: a byte up to ' ' (blank, tab, line break, control byte) becomes
  // one blank unless the text is still empty or already ends in one, and any other byte starts a
  // UTF-8 sequence whose length comes from its lead byte. E.g. "  a\r\n  b" gives "a b".
  for (std::size_t i = 0; i < Word.size() && characters < 128;) {
    const unsigned char c = static_cast<unsigned char>(Word[i]);
    if (c <= ' ') {
      if (!word.empty() && word.back() != ' ') {
        word += ' ';
        ++characters;
      }
      ++i;
      continue;
    }
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // A sequence cut short by the end of the input is clipped to the bytes that are left.
    if (i + length > Word.size()) length = Word.size() - i;
    word.append(Word, i, length);
    i += length;
    ++characters;
  }
  while (!word.empty() && word.back() == ' ') word.pop_back();
  TextOf(Words).MarkAlarm(At, VarName, std::move(word));
}

void MarkAlarm(TParserWordList& Words, TParserWord& At, const std::string& VarName) {
  // The alarm carries the parser word's whole text and is placed at its first text word still
  // standing.
  MarkAlarm(Words, FirstTextWordOf(At), VarName, At.Text());
}

std::string QuotedString(const std::string& Name) {
  std::string out;
  AppendTargetStringLiteral(out, Name);
  return out;
}

std::string BracketedName(const std::string& Name) { return "[" + Doubled(Name, ']') + "]"; }

std::string DoubleQuotedName(const std::string& Name) { return "\"" + Doubled(Name, '"') + "\""; }

std::string PlainOrBracketedName(const std::string& Name) {
  // A name IsRegularIdentifier accepts is kept as written; any other is bracketed with its closing
  // brackets doubled.
  return IsRegularIdentifier(Name) ? Name : BracketedName(Name);
}

}  // namespace ambrix
