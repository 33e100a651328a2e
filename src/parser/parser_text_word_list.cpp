#include "parser/parser_text_word_list.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "parser/parser_word_list.h"
#include "text/byte_words.h"
#include "text/error.h"
#include "text/quick_hash.h"

namespace ambrix {

namespace {
constexpr const char* kInsertBeforeSystem = "Невозможна вставка перед системным обьектом";
constexpr const char* kProcessSystem = "Невозможна обработка системного обьекта";
constexpr const char* kDeleteSystem = "Невозможно удаление системных обьектов";
// Words in a chunk at most: a chunk stays well below the size the C library
// maps from the system (and gives back) on every allocation.
constexpr std::size_t kLargestChunk = 512;
}  // namespace

// The characters of `text` when it holds no control character below 14 (a
// tab, a line break: the caller lays those out itself), otherwise -1. The
// short form of ExtentOf for the words Print meets, nearly all of them plain:
// it stops at the first such byte instead of going on. A string's room holds
// at least capacity() + 1 bytes, so the bytes after a short text are read
// with it as one word (and not looked at); a longer text's last bytes are
// read as its last eight.
[[gnu::always_inline]] static inline int PlainCharCount(const std::string& text) {
  const char* p = text.data();
  const std::size_t size = text.size();
  std::size_t n = size;
  int continuation = 0;
  for (; n >= 8; p += 8, n -= 8) {
    const std::uint64_t w = LoadWord64(p);
    if (MarkBytesBelow14(w) != 0) return -1;
    continuation += CountMarkedBytes(MarkContinuationBytes(w));
  }
  if (n == 0) return static_cast<int>(size) - continuation;
  std::uint64_t w, keep;
  if (size >= 8) {
    w = LoadWord64(p + n - 8);
    keep = ~std::uint64_t{0} << (8 * (8 - n));  // the bytes not seen yet
  } else if (text.capacity() >= 7) {
    w = LoadWord64(p);
    keep = (std::uint64_t{1} << (8 * n)) - 1;  // the text's own bytes
  } else {
    for (; n > 0; ++p, --n) {
      const auto c = static_cast<unsigned char>(*p);
      if (c < 14) return -1;
      continuation += (c & 0xC0) == 0x80;
    }
    return static_cast<int>(size) - continuation;
  }
  // A mark never reaches a lower byte than the one that makes it, so the
  // bytes left out cannot mark a kept one.
  if ((MarkBytesBelow14(w) & keep) != 0) return -1;
  continuation += CountMarkedBytes(MarkContinuationBytes(w) & keep);
  return static_cast<int>(size) - continuation;
}

TParserTextWord* TParserTextWord::NextWord() const {
  if (!Next || !Owner || Next == Owner->Tail) return nullptr;
  return Next;
}

TParserTextWord* TParserTextWord::PrevWord() const {
  if (!Prev || !Owner || Prev == Owner->Head) return nullptr;
  return Prev;
}

TParserTextWordList::TParserTextWordList(TParserWordList* owner) : Head(&head_), Tail(&tail_), Owner(owner) {
  Head->Owner = this;
  Tail->Owner = this;
  Head->Next = Tail;
  Tail->Prev = Head;
}

TParserTextWordList::~TParserTextWordList() { Clear(); }

TParserTextWord* TParserTextWordList::First() const { return Head->Next == Tail ? nullptr : Head->Next; }
TParserTextWord* TParserTextWordList::Last() const { return Tail->Prev == Head ? nullptr : Tail->Prev; }

void* TParserTextWordList::AllocateWordFromNextChunk() {
  while (chunk_ < chunks_.size() && used_ == chunks_[chunk_].size) {
    ++chunk_;
    used_ = 0;
  }
  if (chunk_ == chunks_.size()) {
    const std::size_t size = chunks_.empty() ? 64 : std::min<std::size_t>(chunks_.back().size * 2, kLargestChunk);
    chunks_.push_back(Chunk{std::unique_ptr<Slot[]>(new Slot[size]), size});
    used_ = 0;
  }
  return &chunks_[chunk_].memory[used_++];
}

// Inline in the appends: building an object's editable text appends a word
// for nearly every word of its parse.
[[gnu::always_inline]] inline TParserTextWord* TParserTextWordList::NewWord(TParserWord* node, bool isStart,
                                                                            int spaces, int lineBreaks,
                                                                            std::string_view text) {
  void* memory = AllocateWord();
  // Made with its text and layout at once (cheaper than assignments after);
  // the other members have initialisers of their own, and zeroing the whole
  // word first would cost as much again.
  TParserTextWord* word;
  try {
    word = ::new (memory) TParserTextWord(text, lineBreaks, spaces, node, this);
  } catch (...) {
    // Nothing is tied or linked yet: the slot goes back to the free ones.
    free_ = ::new (memory) FreeSlot{free_};
    throw;
  }
  if (node) {
    ++node->tiedTextWords_;
    (isStart ? node->StartTextWord : node->EndTextWord) = word;
  }
  return word;
}

TParserTextWord* TParserTextWordList::NewWord(TParserWord* node, bool isStart, int spaces, int lineBreaks,
                                              std::string text) {
  TParserTextWord* word = NewWord(node, isStart, spaces, lineBreaks, std::string_view());
  word->Text = std::move(text);
  return word;
}

void TParserTextWordList::MarkAlarm(TParserTextWord* at, std::string varName, std::string word) {
  if (at == Head || at == Tail) at = nullptr;
  if (at) at->Marked = true;
  AlarmMarks.push_back(TAlarmMark{at, std::move(varName), std::move(word)});
}

void TParserTextWordList::Untie(TParserTextWord* word) {
  if (TParserWord* node = word->ParserWord) {
    --node->tiedTextWords_;
    if (node->StartTextWord == word) node->StartTextWord = nullptr;
    if (node->EndTextWord == word) node->EndTextWord = nullptr;
  }
}

void TParserTextWordList::FreeWord(TParserTextWord* word, TParserTextWord* successor) {
  if (word->Marked) {
    // The warning stays where the word stood: at the word that followed it
    // (the words of a deleted run are freed first to last, so the marks end
    // after the run).
    TParserTextWord* next = successor == Tail ? nullptr : successor;
    for (TAlarmMark& mark : AlarmMarks)
      if (mark.At == word) mark.At = next;
    if (next) next->Marked = true;
  }
  Untie(word);
  word->~TParserTextWord();
  free_ = ::new (static_cast<void*>(word)) FreeSlot{free_};
}

void TParserTextWordList::Unlink(TParserTextWord* first, TParserTextWord* last) {
  first->Prev->Next = last->Next;
  last->Next->Prev = first->Prev;
  first->Prev = nullptr;
  last->Next = nullptr;
}

void TParserTextWordList::LinkBefore(TParserTextWord* target, TParserTextWord* first, TParserTextWord* last) {
  first->Prev = target->Prev;
  last->Next = target;
  target->Prev->Next = first;
  target->Prev = last;
}

TParserTextWord* TParserTextWordList::FindByParserWord(const TParserWord* node) const {
  auto ours = [&](const TParserTextWord* w) { return w && w->Owner == this && w->ParserWord == node; };
  if (node) {
    // A node usually has one or two tied words, its start and end words;
    // avoid a walk over the whole chain for them.
    TParserTextWord* start = node->StartTextWord;
    TParserTextWord* end = node->EndTextWord;
    if (node->tiedTextWords_ == 0) return nullptr;
    if (node->tiedTextWords_ == 1) {
      if (ours(start)) return start;
      if (ours(end)) return end;
    } else if (node->tiedTextWords_ == 2 && ours(start) && ours(end) && start != end) {
      for (TParserTextWord* w = start; w != Tail; w = w->Next) {
        if (w == end) return start;
      }
      return end;
    }
  }
  for (TParserTextWord* w = Head->Next; w != Tail; w = w->Next) {
    if (w->ParserWord == node) return w;
  }
  return nullptr;
}

TParserTextWord* TParserTextWordList::Append(TParserWord* node, bool isStart, int spaces, int lineBreaks,
                                             std::string text) {
  TParserTextWord* word = AppendCopy(node, isStart, spaces, lineBreaks, {});
  word->Text = std::move(text);
  return word;
}

// The text comes by reference, not as a view: a view is the sixth and
// seventh word of the call and would go through the stack twice (here and
// into NewWord), each time read back as one piece just after being written
// as two, which stalls; a text word is made for every word of a parse.
[[gnu::always_inline]] inline TParserTextWord* TParserTextWordList::AppendTied(TParserWord* node, bool isStart,
                                                                              int spaces, int lineBreaks,
                                                                              const std::string& text) {
  if (Empty() && lineBreaks == 0) lineBreaks = 1;
  // As a view: the overload that takes a string would copy it first.
  TParserTextWord* word = NewWord(node, isStart, spaces, lineBreaks, std::string_view(text));
  LinkBefore(Tail, word, word);
  return word;
}

namespace {

// Where a text of extent `extent` placed at `pos` ends: the line and the
// column just after its last character. A raw text (a string or comment) may
// span lines; its later lines start at column 1 with their own blanks in the
// text.
struct TextEnd {
  int line;
  int col;
};

TextEnd EndOf(const TTextExtent& extent, TTextPoint pos) {
  return {pos.Line + extent.lineBreaks, (extent.lineBreaks > 0 ? 1 : pos.Col) + extent.lastLineChars};
}

}  // namespace

// Fills the text from a tree, a word for each node's start text and one for
// each end text (a friend of the list: its words are appended inline).
struct TTextTreeBuilder {
  TParserTextWordList& text;
  const TParserWordList& root;
  int indent;
  int line = 0;
  int col = 1;

  void Build(const TParserWordList& list) {
    for (TParserWord* node : list) {
      const bool firstOfRoot = &list == &root && node == root.Words(0);
      if (node->StartPos.Line != line) col = 1;
      const std::string& start = node->Term->FormattedStartText();
      int lineBreaks = node->StartPos.Line - line;
      int spaces = node->StartPos.Col - col;
      if (lineBreaks > 0 || firstOfRoot) spaces += indent;
      const TextEnd after = EndOf(node->Term->FormattedStartExtent(), node->StartPos);
      text.AppendTied(node, true, spaces, lineBreaks, start);
      line = after.line;
      col = after.col;

      if (node->Children) Build(*node->Children);

      if (!node->Term->HasEndText()) continue;
      const std::string& end = node->Term->FormattedEndText();
      if (node->EndWordPos.Line != line) col = 1;
      const TextEnd afterEnd = EndOf(node->Term->FormattedEndExtent(), node->EndWordPos);
      lineBreaks = node->EndWordPos.Line - line;
      spaces = node->EndWordPos.Col - col;
      // Only a word that begins a line is indented; the closing word of a
      // first construct on the first line stays where the source has it.
      if (lineBreaks > 0) spaces += indent;
      text.AppendTied(node, false, spaces, lineBreaks, end);
      line = afterEnd.line;
      col = afterEnd.col;
    }
  }
};

void TParserTextWordList::AppendTree(const TParserWordList& root, int indent) {
  TTextTreeBuilder builder{*this, root, indent};
  builder.Build(root);
}

TParserTextWord* TParserTextWordList::AppendCopy(TParserWord* node, bool isStart, int spaces, int lineBreaks,
                                                 const std::string& text) {
  return AppendTied(node, isStart, spaces, lineBreaks, text);
}

TParserTextWord* TParserTextWordList::InsertBefore(TParserWord* node, bool isStart, bool joinNext, int spaces,
                                                   int lineBreaks, TParserTextWord* before, std::string text) {
  if (before == Head) throw Error(kInsertBeforeSystem);
  if (!before || before == Tail) return Append(node, isStart, spaces, lineBreaks, std::move(text));
  if (before == First() && lineBreaks == 0) lineBreaks = 1;
  TParserTextWord* word = NewWord(node, isStart, spaces, lineBreaks, std::move(text));
  LinkBefore(before, word, word);
  if (joinNext && word->Next != Tail) {
    word->Next->LineBreaks = 0;
    if (word->Next->Spaces == 0) word->Next->Spaces = 1;
  }
  return word;
}

TParserTextWord* TParserTextWordList::InsertAfter(TParserWord* node, bool isStart, bool joinNext, int spaces,
                                                  int lineBreaks, TParserTextWord* after, std::string text) {
  if (!after || after == Tail || after == Last()) return Append(node, isStart, spaces, lineBreaks, std::move(text));
  return InsertBefore(node, isStart, joinNext, spaces, lineBreaks, after->Next, std::move(text));
}

TParserTextWord* TParserTextWordList::InsertBeforeParserWord(TParserWord* node, bool isStart, bool joinNext,
                                                             int spaces, int lineBreaks,
                                                             const TParserWord* beforeNode, std::string text) {
  TParserTextWord* before = FindByParserWord(beforeNode);
  if (!before) throw Error("Ключевое слово не найдено для вставки");
  return InsertBefore(node, isStart, joinNext, spaces, lineBreaks, before, std::move(text));
}

void TParserTextWordList::Delete(TParserTextWord* word, bool keepLayout) {
  if (!word || word == Head || word == Tail) throw Error(kDeleteSystem);
  TParserTextWord* next = word->Next;
  Unlink(word, word);
  if (keepLayout && next != Tail) {
    next->LineBreaks = word->LineBreaks;
    next->Spaces = word->Spaces;
  }
  FreeWord(word, next);
}

void TParserTextWordList::DeleteRange(TParserTextWord* firstWord, TParserTextWord* lastWord, bool keepLayout) {
  if (!firstWord || !lastWord || firstWord == Head || firstWord == Tail || lastWord == Head || lastWord == Tail) {
    throw Error(kDeleteSystem);
  }
  // lastWord must follow firstWord; otherwise the range would run into Tail.
  TParserTextWord* w = firstWord;
  while (w != lastWord && w != Tail) w = w->Next;
  if (w == Tail) throw Error(kDeleteSystem);
  TParserTextWord* next = lastWord->Next;
  Unlink(firstWord, lastWord);
  if (keepLayout && next != Tail) {
    next->LineBreaks = lastWord->LineBreaks;
    next->Spaces = lastWord->Spaces;
  }
  for (w = firstWord; w;) {
    TParserTextWord* following = w->Next;
    FreeWord(w, following ? following : next);
    w = following;
  }
}

TParserTextWord* TParserTextWordList::WordAt(TParserTextWord* word, int n) const {
  if (!word || word == Head || word == Tail) throw Error(kDeleteSystem);
  for (int i = 1; i < n && word->Next != Tail; ++i) word = word->Next;
  return word;
}

void TParserTextWordList::DeleteCount(TParserTextWord* word, int count, bool keepLayout) {
  DeleteRange(word, WordAt(word, count), keepLayout);
}

void TParserTextWordList::DeleteParserWord(TParserWord* node, int mode, bool keepLayout) {
  TParserTextWord* start = node->StartTextWord;
  if (!start) throw Error("Стартовое ключевое слово для удаления не найдено");
  TParserTextWord* end = node->EndTextWord;
  if (!node->Term->HasEndText()) mode = 0;
  if (mode != 2) Delete(start, keepLayout);
  if (mode == 0) return;
  if (!end) throw Error("Конечное ключевое слово для удаления не найдено");
  if (mode == 1) {
    Delete(end, false);
  } else {
    DeleteRange(start, end, keepLayout);
  }
}

void TParserTextWordList::MoveBefore(TParserTextWord* target, TParserTextWord* word) {
  MoveRangeBefore(target, word, word);
}

void TParserTextWordList::MoveRangeBefore(TParserTextWord* target, TParserTextWord* firstWord,
                                          TParserTextWord* lastWord) {
  if (target == Head) throw Error(kInsertBeforeSystem);
  if (!firstWord || !lastWord || firstWord == Head || firstWord == Tail || lastWord == Head || lastWord == Tail) {
    throw Error(kProcessSystem);
  }
  if (!target) target = Tail;
  // The range must run forward to lastWord, and the target must lie outside it.
  TParserTextWord* w = firstWord;
  while (true) {
    if (w == target && w != firstWord) throw Error(kProcessSystem);
    if (w == lastWord) break;
    w = w->Next;
    if (w == Tail) throw Error(kProcessSystem);
  }
  if (target == firstWord || lastWord->Next == target) return;  // already in place
  Unlink(firstWord, lastWord);
  LinkBefore(target, firstWord, lastWord);
}

void TParserTextWordList::Clear() {
  AlarmMarks.clear();
  // Every word goes and every slot is free again below: a word is only
  // untied from its node and destroyed, with no mark to pass on and no slot
  // to chain.
  TParserTextWord* w = Head->Next;
  while (w != Tail) {
    TParserTextWord* next = w->Next;
    Untie(w);
    w->~TParserTextWord();
    w = next;
  }
  Head->Next = Tail;
  Tail->Prev = Head;
  // No word is left: every chunk is free again.
  free_ = nullptr;
  chunk_ = 0;
  used_ = 0;
}

namespace {

// Where Print puts the lines: items of a list, written over so that their
// room is used again (the rest is cut off at the end)...
struct TLinesOut {
  std::vector<std::string>& lines;
  std::size_t count = 0;  // lines begun
  std::string* current = nullptr;

  void NewLine() {
    if (count == lines.size()) lines.emplace_back();
    current = &lines[count++];
    current->clear();
  }
  void Append(std::string_view text) { current->append(text); }
  void AppendWord(const std::string& word) { current->append(word); }
  void Spaces(std::size_t n) { current->append(n, ' '); }
  int Line() const { return static_cast<int>(count); }
  // The line in progress is kept only when it holds something.
  void Finish() {
    if (current->empty()) --count;
    lines.resize(count);
  }
};

// ... or one text, each line followed by CR LF. The words are written
// through a pointer into the thread's scratch room and the room is added to
// the text whenever it fills, so that the words, most of them a few bytes
// long, are copied without a call each, and the text grows as appends grow
// it (a very large text holds no second copy of itself).
struct TTextOut {
  std::string& text;
  int count = 0;              // lines begun
  std::size_t lineStart = 0;  // where the line in progress starts in the whole text
  char* const begin = Room();
  char* at = begin;  // where the next byte goes
  char* const end = begin + kRoom;

  static constexpr std::size_t kRoom = 64 * 1024;
  // The room is kSlack bytes larger than what is counted on: a short word's
  // copy writes up to sixteen bytes whatever its length.
  static constexpr std::size_t kSlack = 16;
  static char* Room() {
    thread_local const std::unique_ptr<char[]> room(new char[kRoom + kSlack]);
    return room.get();
  }
  std::size_t Size() const { return text.size() + static_cast<std::size_t>(at - begin); }
  void Flush() {
    text.append(begin, static_cast<std::size_t>(at - begin));
    at = begin;
  }
  // Room for `n` more bytes; false when `n` is more than the room holds.
  [[gnu::always_inline]] bool Reserve(std::size_t n) {
    if (static_cast<std::size_t>(end - at) >= n) return true;
    Flush();
    return n <= kRoom;
  }

  void EndLine() {
    Reserve(2);
    at[0] = '\r';
    at[1] = '\n';
    at += 2;
  }
  void NewLine() {
    if (count++ > 0) EndLine();
    lineStart = Size();
  }
  void Append(std::string_view piece) {
    if (!Reserve(piece.size())) {
      text.append(piece);
      return;
    }
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  }
  // A whole word: up to sixteen bytes, two words of bytes copied as they
  // stand (a string's room holds capacity() + 1 bytes).
  void AppendWord(const std::string& word) {
    const std::size_t n = word.size();
    if (n <= 16 && word.capacity() >= 15) {
      Reserve(n);
      const std::uint64_t a = LoadWord64(word.data()), b = LoadWord64(word.data() + 8);
      std::memcpy(at, &a, 8);
      std::memcpy(at + 8, &b, 8);
      at += n;
    } else {
      Append(word);
    }
  }
  void Spaces(std::size_t n) {
    if (!Reserve(n)) {
      text.append(n, ' ');
      return;
    }
    if (n <= kSlack) {
      std::memcpy(at, "                ", kSlack);
    } else {
      std::memset(at, ' ', n);
    }
    at += n;
  }
  int Line() const { return count; }
  void Finish() {
    if (Size() > lineStart) EndLine();
    Flush();
  }
};

}  // namespace

template <class Out>
void TParserTextWordList::PrintTo(TParserTextWord* fromWord, TParserTextWord* toWord, Out& out) {
  out.NewLine();
  int col = 1;
  const TParserTextWord* first = First();
  if (fromWord == Head) fromWord = Head->Next;
  for (TParserTextWord* w = fromWord; w && w != Tail; w = w->Next) {
    if (w != first && w->LineBreaks > 0) {
      if (w->LineBreaks > 1) {
        out.NewLine();
        out.Spaces(static_cast<std::size_t>(w->LineBreaks - 1));
      }
      out.NewLine();
      col = 1;
    }
    if (w->Spaces > 0) {
      out.Spaces(static_cast<std::size_t>(w->Spaces));
      col += w->Spaces;
    }
    w->OutCol = col;
    w->OutLine = out.Line();
    // A text spanning lines (a string or comment) is printed as separate
    // lines, so that the line numbers of every later word stay true.
    // One pass finds the line breaks and counts the characters after the
    // last one (every byte but a UTF-8 continuation byte starts one).
    const std::string& text = w->Text;
    if (const int plain = PlainCharCount(text); plain >= 0) {
      // No line break and no tab: printed whole.
      out.AppendWord(text);
      col += plain;
      if (w == toWord) break;
      continue;
    }
    std::size_t pieceStart = 0;
    int chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c != '\r' && c != '\n') {
        chars += c == '\t' ? kTabSize : (c & 0xC0) != 0x80;
        continue;
      }
      out.Append(std::string_view(text).substr(pieceStart, i - pieceStart));
      out.NewLine();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      pieceStart = i + 1;
      col = 1;
      chars = 0;
    }
    out.Append(std::string_view(text).substr(pieceStart));
    col += chars;
    if (w == toWord) break;
  }
  out.Finish();
}

void TParserTextWordList::Print(TParserTextWord* fromWord, TParserTextWord* toWord, std::vector<std::string>& lines) {
  TLinesOut out{lines};
  PrintTo(fromWord, toWord, out);
}

void TParserTextWordList::PrintAll(std::vector<std::string>& lines) { Print(First(), Last(), lines); }

void TParserTextWordList::PrintAll(std::string& text) {
  text.clear();
  TTextOut out{text};
  PrintTo(First(), Last(), out);
}

}  // namespace ambrix
