/*
 * Builds the immutable terms of the parser. The main constructor runs a lambda that normalises and
 * validates its arguments into a Parts value, then delegates to the private Parts constructor.
 * That constructor moves the values into the const members and works out, once, the joined texts,
 * the case-styled texts, their extents and the CaseFoldKey values. A cheaper PlainText path builds
 * a tkText term that prints its text as written. MakeText, MakeListItem, SharedListItem and Clone
 * all create terms through these two paths.
 */
#include "parser/term.h"


#include "text/error.h"
#include "text/text_point.h"
#include "text/utf8.h"

namespace ambrix {

// The first word is stored apart from the rest, and size_ counts both; an empty vector stores
// nothing and leaves size_ at 0.
TTermWords::TTermWords(std::vector<std::string> words) : size_(words.size()) {
  if (words.empty()) return;
  first_ = std::move(words.front());
  rest_.reserve(words.size() - 1);
  for (std::size_t i = 1; i < words.size(); ++i) rest_.push_back(std::move(words[i]));
}

// Holds the validated constructor arguments so that the delegating constructor can set every const
// member in one initialiser list.
struct TTerm::Parts {
  TTermWords startWords;
  TTermWords endWords;
  TTermKind kind;
  bool isWord;
  std::string typeName;
  bool nested;
  TCharClasses ignoreNear;
  TCaseStyle caseStyle;
  std::vector<std::string> tags;
};

namespace {

// Splits the whole text into blank-separated words; the length is passed in UTF-8 characters, not
// bytes.
std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  SplitWords(1, static_cast<int>(Utf8Length(text)), text, words);
  return words;
}

// Empty and kEndOfLine texts print nothing. Example: "BEGIN" with csCapitalized is lowered to
// "begin" and then gets an upper-case first character, giving "Begin"; with csFirstLower, "begin"
// becomes "bEGIN".
std::string ApplyCaseStyle(const std::string& text, TCaseStyle style) {
  if (text.empty() || text == kEndOfLine) return {};
  std::string r = text;
  switch (style) {
    case csUpper:
      UpperCaseInPlace(r);
      break;
    case csCapitalized: {
      LowerCaseInPlace(r);
      UpperCaseCharAt(r, 0);
      break;
    }
    case csLower:
      LowerCaseInPlace(r);
      break;
    case csFirstLower:
      UpperCaseInPlace(r);
      LowerCaseCharAt(r, 0);
      break;
    default:
      break;
  }
  return r;
}

}  // namespace

TTerm::TTerm(TTermKind kind, std::string_view typeName, std::string_view startWord, std::string_view endWord,
             bool isWord, bool nested, TCharClasses ignoreNear, TCaseStyle caseStyle,
             const std::vector<std::string>* tags)
    : TTerm([&] {
        Parts p;
        p.kind = kind;
        p.typeName = UpperTrim(typeName);
        p.isWord = isWord;
        p.caseStyle = caseStyle;
        std::string start(startWord);
        std::string end(endWord);
        // Only registered terms are normalised and may nest. A kEndOfLine end must not be trimmed,
        // and without a real end sequence there is nothing to nest inside.
        if (kind == tkDefined) {
          start = UpperTrim(start);
          if (end != kEndOfLine) end = UpperTrim(end);
          if (end.empty() || end == kEndOfLine) nested = false;
        } else {
          nested = false;
        }
        if (start.empty()) throw Error("Неверные параметры разделителя");
        // A tkText term keeps each text as a single item, so EndWords always holds one entry,
        // possibly empty, and EndText() can read its front.
        if (kind == tkText) {
          p.startWords = TTermWords(std::move(start));
          p.endWords = TTermWords(std::move(end));
        } else {
          // Other kinds are split at blanks, and a start made only of blanks gives no words and is
          // rejected. An empty end leaves EndWords empty, while kEndOfLine is kept as its single
          // word.
          p.startWords = TTermWords(WordsOf(start));
          if (p.startWords.empty()) throw Error("Неверные параметры разделителя");
          if (end == kEndOfLine) {
            p.endWords = TTermWords(std::move(end));
          } else if (!end.empty()) {
            p.endWords = TTermWords(WordsOf(end));
          }
        }
        p.nested = nested;
        p.ignoreNear = ignoreNear;
        // ignoreNear cancels a term by the word touching it, so it is accepted only on a single
        // start word with no end sequence.
        if (ignoreNear != 0 && (p.startWords.size() > 1 || !p.endWords.empty())) {
          throw Error("Неверный параметр игнорирования");
        }
        if (tags) p.tags = *tags;
        return p;
      }()) {}

TTerm::TTerm(Parts&& parts)
    : StartWords(std::move(parts.startWords)),
      EndWords(std::move(parts.endWords)),
      Kind(parts.kind),
      IsWord(parts.isWord),
      TypeName(std::move(parts.typeName)),
      Nested(parts.nested),
      IgnoreNear(parts.ignoreNear),
      CaseStyle(parts.caseStyle),
      Tags(std::move(parts.tags)) {
  auto join = [](const TTermWords& words) {
    std::string r;
    for (const auto& w : words) {
      if (!r.empty()) r.push_back(' ');
      r += w;
    }
    return r;
  };
  // Example: start words ["END", "IF"] join to "END IF", and with csCapitalized this prints "End
  // if".
  if (Kind != tkText) {
    startText_ = join(StartWords);
    endText_ = join(EndWords);
  }
  formattedStart_ = ApplyCaseStyle(StartText(), CaseStyle);
  formattedEnd_ = ApplyCaseStyle(EndText(), CaseStyle);
  startKey_ = CaseFoldKey(StartText());
  // front() always exists here: the constructor lambda rejects a term without start words before
  // delegating.
  firstWordKey_ = CaseFoldKey(StartWords.front());
  typeKey_ = CaseFoldKey(TypeName);
  startExtent_ = ExtentOf(FormattedStartText());
  endExtent_ = ExtentOf(FormattedEndText());
}

namespace {
// Checks the text before the const members are initialised from it, so an empty plain word throws
// before anything is built.
std::string_view CheckedText(std::string_view text) {
  if (text.empty()) throw Error("Неверные параметры разделителя");
  return text;
}
}  // namespace

TTerm::TTerm(PlainText, std::string_view text)
    : StartWords(std::string(CheckedText(text))),
      EndWords(std::string()),
      Kind(tkText),
      IsWord(true),
      TypeName("#KEYWORD#"),
      Nested(false),
      IgnoreNear(0),
      CaseStyle(csAsIs),
      plain_(true) {
  // Computed on the first call only, since every plain word has the same type key. Joining and
  // case styling are skipped: plain_ makes the formatted texts read the words themselves, and the
  // end extent stays zero for the empty end.
  static const std::uint32_t keywordKey = CaseFoldKey("#KEYWORD#");
  startKey_ = firstWordKey_ = CaseFoldKey(StartWords.front());
  typeKey_ = keywordKey;
  startExtent_ = ExtentOf(StartWords.front());
}

std::unique_ptr<TTerm> TTerm::MakeText(std::string_view text) { return std::make_unique<TTerm>(PlainText{}, text); }

// tkListItem is not normalised, so "ITEM" is split into words but kept as written.
std::unique_ptr<TTerm> TTerm::MakeListItem() {
  return std::make_unique<TTerm>(tkListItem, "#LIST#", "ITEM", "", false, false, 0, csAsIs);
}

// Built on the first call (initialisation of a function-local static is thread-safe) and kept for
// the life of the program.
TTerm* TTerm::SharedListItem() {
  static const std::unique_ptr<TTerm> item = MakeListItem();
  return item.get();
}

// Goes through the validating constructor with texts that are already normalised, so the new term
// gets the same derived texts and keys. A plain word is rebuilt by this path too and gets csAsIs
// formatted texts equal to its words.
std::unique_ptr<TTerm> TTerm::Clone() const {
  return std::make_unique<TTerm>(Kind, TypeName, StartText(), EndText(), IsWord, Nested, IgnoreNear, CaseStyle,
                                 &Tags);
}

bool TTerm::HasTag(std::string_view tag) const {
  if (Tags.empty()) return false;  // every plain word: asked for each node a search passes
  // Both sides are trimmed before the case-insensitive comparison, so " main " matches a tag
  // "Main".
  const std::string_view key = Trim(tag);
  for (const auto& t : Tags) {
    if (SameText(Trim(t), key)) return true;
  }
  return false;
}

}  // namespace ambrix
