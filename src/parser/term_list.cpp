/*
 * Owns the registered terms of a dialect and answers lookups by start text, first word and type.
 * Registering rejects a start text that is already present, appends the term and drops the
 * prepared state. Prepare then sorts the terms, records a shape byte for each one, collects the
 * separator words of non-word terms, builds a first-word index and stamps the list with a
 * process-wide preparation number. Lookups use the index only while the list is prepared and the
 * index is built; otherwise they scan the terms in their current order.
 */
#include "parser/term_list.h"

#include <algorithm>
#include <atomic>

#include "text/error.h"
#include "text/utf8.h"

namespace ambrix {

namespace {

// The words of a start text in normal form (trimmed, upper case, single blanks).
std::vector<std::string> StartWordsOf(std::string_view text) {
  // Normalised the way the TTerm constructor normalises a tkDefined start, so a duplicate is
  // caught whatever its letter case or spacing.
  const std::string normal = UpperTrim(text);
  std::vector<std::string> words;
  SplitWords(1, static_cast<int>(Utf8Length(normal)), normal, words);
  return words;
}

// Sort key of a term: its start words, each followed by CR LF.
std::string SortKey(const TTerm& term) {
  // The CR LF after each word keeps word boundaries in the key: "A B" gives "A\r\nB\r\n", while
  // "AB" gives "AB\r\n".
  std::string key;
  for (const auto& w : term.StartWords) {
    key += w;
    key += "\r\n";
  }
  return key;
}

}  // namespace

// The returned index is the term's position now and holds only until Prepare reorders the terms.
// Dropping Prepared and the first-word index sends lookups back to linear scans.
int TTermList::Register(std::unique_ptr<TTerm> term) {
  startTexts_.insert(term->StartText());
  terms_.push_back(std::move(term));
  Prepared = false;
  firstWordIndex_.clear();
  return Count() - 1;
}

int TTermList::AddDelimiter(std::string_view typeName, std::string_view startWord, std::string_view endWord,
                            bool isWord, bool nested, TCaseStyle caseStyle, const std::vector<std::string>& tags) {
  // The duplicate check runs before the term is built, and if the TTerm constructor throws,
  // nothing is registered.
  if (startTexts_.count(JoinWithSpaces(StartWordsOf(startWord)))) throw Error("Разделитель уже зарегистрирован");
  return Register(
      std::make_unique<TTerm>(tkDefined, typeName, startWord, endWord, isWord, nested, 0, caseStyle, &tags));
}

int TTermList::AddWord(std::string_view typeName, std::string_view startWord, bool isWord, TCharClasses ignoreNear,
                       TCaseStyle caseStyle, const std::vector<std::string>& tags) {
  if (startTexts_.count(JoinWithSpaces(StartWordsOf(startWord)))) throw Error("Разделитель уже зарегистрирован");
  return Register(
      std::make_unique<TTerm>(tkDefined, typeName, startWord, "", isWord, false, ignoreNear, caseStyle, &tags));
}

int TTermList::AddBlockComment(std::string_view startWord, std::string_view endWord, bool isWord,
                               const std::vector<std::string>& tags) {
  return AddDelimiter(kCommentTypeName, startWord, endWord, isWord, false, csAsIs, tags);
}

int TTermList::AddLineComment(std::string_view startWord, bool isWord, const std::vector<std::string>& tags) {
  // nested is passed as true, but the TTerm constructor forces it to false for a kEndOfLine end.
  return AddDelimiter(kCommentTypeName, startWord, kEndOfLine, isWord, true, csAsIs, tags);
}

int TTermList::IndexOfStart(std::string_view text, int from) const {
  // Whole normalised word sequences are compared, so "end  if" finds a term registered as "END
  // IF". A negative from starts the scan at 0.
  const std::vector<std::string> words = StartWordsOf(text);
  for (int i = std::max(from, 0); i < Count(); ++i) {
    if (terms_[static_cast<std::size_t>(i)]->StartWords == words) return i;
  }
  return -1;
}

// On the fast path the word must already be upper case and trimmed; the fallback normalises it
// again.
int TTermList::IndexOfFirstUpperWord(const std::string& upperWord) const {
  if (Prepared && !firstWordIndex_.empty()) {
    const auto it = firstWordIndex_.find(upperWord);
    return it == firstWordIndex_.end() ? -1 : it->second;
  }
  return IndexOfFirstWord(upperWord, 0);
}

int TTermList::IndexOfFirstWord(std::string_view word, int from) const {
  const std::string key = UpperTrim(word);
  if (from < 0) from = 0;
  if (Prepared && !firstWordIndex_.empty()) {
    // Once sorted, the terms that share a first word stand together.
    const auto it = firstWordIndex_.find(key);
    if (it == firstWordIndex_.end()) return -1;
    // Prepare keeps the lowest index for each first word, because emplace never replaces an
    // existing key. Example: if terms 3 to 5 start with "END", from 1 gives 3, from 4 gives 4, and
    // from 6 gives -1 because term 6 starts with another word.
    if (it->second >= from) return it->second;
    if (from < Count() && terms_[static_cast<std::size_t>(from)]->StartWords.front() == key) return from;
    return -1;
  }
  for (int i = from; i < Count(); ++i) {
    if (terms_[static_cast<std::size_t>(i)]->StartWords.front() == key) return i;
  }
  return -1;
}

int TTermList::IndexOfType(std::string_view typeName, int from) const {
  const std::string key = UpperTrim(typeName);
  for (int i = std::max(from, 0); i < Count(); ++i) {
    if (terms_[static_cast<std::size_t>(i)]->TypeName == key) return i;
  }
  return -1;
}

TTerm* TTermList::FindType(std::string_view typeName) const {
  const int i = IndexOfType(typeName, 0);
  return i < 0 ? nullptr : Items(i);
}

void TTermList::Sort() {
  // Each key is computed once and carried with its term; stable_sort keeps registration order
  // among terms whose keys are equal.
  std::vector<std::pair<std::string, std::unique_ptr<TTerm>>> keyed;
  keyed.reserve(terms_.size());
  for (auto& t : terms_) {
    std::string key = SortKey(*t);
    keyed.emplace_back(std::move(key), std::move(t));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return LongestFirstLess(a.first, b.first); });
  for (std::size_t i = 0; i < keyed.size(); ++i) terms_[i] = std::move(keyed[i].second);
  firstWordIndex_.clear();
  // The shapes follow the terms' new order.
  shapes_.clear();
  for (const auto& term : terms_) {
    std::uint8_t shape = 0;
    // kOneWord marks a single start word with no ignoreNear check, and kNoEnd marks a term without
    // end words.
    if (term->StartWords.size() == 1 && term->IgnoreNear == 0) shape |= kOneWord;
    if (term->EndWords.empty()) shape |= kNoEnd;
    shapes_.push_back(shape);
  }
}

void TTermList::Prepare() {
  // Runs only once until Register or Clear drops Prepared.
  if (Prepared) return;
  Separators.clear();
  Sort();
  std::unordered_set<std::string> seen;
  // Separators are deduplicated by their upper-cased text, and the first spelling met is kept.
  auto addSeparator = [&](const std::string& word) {
    if (seen.insert(UpperCase(word)).second) Separators.push_back(word);
  };
  for (const auto& term : terms_) {
    if (term->IsWord) continue;
    for (const auto& w : term->StartWords) addSeparator(w);
    // HasEndText is false for a line comment, so kEndOfLine never becomes a separator.
    if (term->HasEndText()) {
      for (const auto& w : term->EndWords) addSeparator(w);
    }
  }
  firstWordIndex_.clear();
  firstWordIndex_.reserve(terms_.size());
  // Built after Sort, so each first word maps to the first term of its group.
  for (int i = 0; i < Count(); ++i) firstWordIndex_.emplace(terms_[static_cast<std::size_t>(i)]->StartWords.front(), i);
  // Shared by all lists: each Prepare of any list gets a new, nonzero number, even across threads.
  static std::atomic<std::uint64_t> preparations{0};
  preparation_ = ++preparations;
  // Set only once the index is complete, because the lookups trust the index only while Prepared
  // is true.
  Prepared = true;
}

// preparation_ is kept as it is, and the next Prepare gives the list a new number.
void TTermList::Clear() {
  terms_.clear();
  shapes_.clear();
  startTexts_.clear();
  firstWordIndex_.clear();
  Separators.clear();
  Prepared = false;
}

}  // namespace ambrix
