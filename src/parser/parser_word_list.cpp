#include "parser/parser_word_list.h"

#include "parser/parse_arena.h"
#include "parser/parser_text_word_list.h"
#include "text/error.h"
#include "text/utf8.h"

namespace ambrix {

TParserWord::~TParserWord() {
  // Free the children before the term they may refer to is gone.
  Children.reset();
}

void TParserWord::CopyTo(bool deep, TParserWordList& target) const {
  std::unique_ptr<TParserWordList> children;
  if (Children) children = Children->Copy(deep);
  if (Term->Kind == tkDefined) {
    target.AddWord(Term, StartPos, std::move(children), EndPos, EndWordPos);
  } else {
    target.AddWord(Term->Clone(), StartPos, std::move(children), EndPos, EndWordPos);
  }
}

int TParserWord::IndexInOwner() const {
  if (!Owner) return -1;
  if (index_ >= 0 && index_ < Owner->Count() && Owner->items_[static_cast<std::size_t>(index_)] == this) {
    return index_;
  }
  for (int i = 0; i < Owner->Count(); ++i) {
    if (Owner->items_[static_cast<std::size_t>(i)] == this) return i;
  }
  return -1;
}

TParserWordList::ArenaHold::~ArenaHold() {
  if (arena) arena->Release();
}

TParserWordList::TParserWordList(TParseArena& arena) : OwnsObjects(true), inArena_(true), items_(&arena) {
  arena.AddRef();
  hold_.arena = &arena;
}

TParserWordList::~TParserWordList() {
  // The editable text unties itself from the nodes, so it goes first.
  TextList.reset();
  FreeCreated();
}

void TParserWordList::operator delete(TParserWordList* list, std::destroying_delete_t) {
  TParseArena* home = list->inArena_ ? list->hold_.arena : nullptr;
  if (!home) {
    list->~TParserWordList();
    ::operator delete(list);
    return;
  }
  // The list's own reference may be the arena's last one: keep the memory
  // the list stands in until its destructor is done.
  home->AddRef();
  list->~TParserWordList();
  home->Release();
}

TParseArena& TParserWordList::PrepareArena() {
  TParseArena* arena = hold_.arena;
  if (arena && arena->Unique() && !inArena_) {
    arena->Reset();
    return *arena;
  }
  // A list made in an arena keeps it: the list stands in it. It has no nodes
  // left, so what the arena already holds is only unused memory.
  if (arena && inArena_) return *arena;
  if (arena) arena->Release();
  arena = new TParseArena();
  arena->AddRef();
  hold_.arena = arena;
  return *arena;
}

std::unique_ptr<TParserWordList> TParserWordList::NewChildList() {
  TParseArena& arena = *hold_.arena;
  void* memory = arena.Allocate(sizeof(TParserWordList), alignof(TParserWordList));
  return std::unique_ptr<TParserWordList>(::new (memory) TParserWordList(arena));
}

TParserWord* TParserWordList::NewNode() {
  if (hold_.arena) return hold_.arena->New<TParserWord>();
  return new TParserWord();
}

void TParserWordList::FreeNode(TParserWord* node) {
  if (hold_.arena) {
    // The arena takes the memory back; a node that owns nothing has nothing
    // for its destructor to do.
    if (node->Children || node->ownedTerm_) node->~TParserWord();
  } else {
    delete node;
  }
}

bool TParserWordList::OwnsOnlyItsNodes(const TParseArena* arena) const {
  return inArena_ && hold_.arena == arena && !given_ && created_.capacity() == 0 && !flat_ && !TextList &&
         !spareText_;
}

int TParserWordList::FreeArenaNodes(TParseArena* arena) {
  // A tree is freed as often as it is parsed: its child lists made in the
  // arena that own nothing but their nodes (their item arrays are in the
  // arena too) are ended without their destructors, in this one walk, and
  // their references to the arena counted for the caller to drop at once.
  int ended = 0;
  for (TParserWord* node : items_) {
    if (TParserWordList* children = node->Children.get()) {
      if (children->OwnsOnlyItsNodes(arena)) {
        node->Children.release();
        ended += children->FreeArenaNodes(arena) + 1;
        children->hold_.arena = nullptr;
      } else {
        node->Children.reset();
      }
    }
    // Children first: they may refer to the term.
    if (node->ownedTerm_) node->ownedTerm_.reset();
  }
  return ended;
}

void TParserWordList::FreeCreated() {
  flatValid_ = false;
  if (flat_) flat_->words.clear();
  if (given_) {
    for (TParserWord* node : created_) FreeNode(node);
  } else if (TParseArena* arena = hold_.arena) {
    // This list's own reference keeps the arena while the others go.
    arena->ReleaseMany(FreeArenaNodes(arena));
  } else {
    for (TParserWord* node : items_) FreeNode(node);
  }
  items_.clear();
  created_.clear();
  given_ = false;
}

void TParserWordList::TakeParsedWords(TParserWord* const* nodes, std::size_t count) {
  flatValid_ = false;
  // Made at its size in one piece: the parser hands a list's nodes over once.
  if (items_.empty()) {
    items_.assign(nodes, nodes + count);
  } else {
    items_.insert(items_.end(), nodes, nodes + count);
  }
}

int TParserWordList::Add(TParserWord* node) {
  flatValid_ = false;
  if (!given_) {
    created_.assign(items_.begin(), items_.end());
    given_ = true;
  }
  items_.push_back(node);
  return Count() - 1;
}

int TParserWordList::AddOwned(TParserWord* node) {
  flatValid_ = false;
  try {
    if (given_) created_.push_back(node);
    items_.push_back(node);
  } catch (...) {
    if (given_ && !created_.empty() && created_.back() == node) created_.pop_back();
    FreeNode(node);
    throw;
  }
  node->Owner = this;
  node->index_ = Count() - 1;
  if (node->Children) node->Children->ParentWord = node;
  return Count() - 1;
}

int TParserWordList::AddWord(TTerm* term, TTextPoint startPos, std::unique_ptr<TParserWordList> children,
                             TTextPoint endPos, TTextPoint endWordPos) {
  TParserWord* node = NewNode();
  node->Term = term;
  node->StartPos = startPos;
  node->EndPos = endPos;
  node->EndWordPos = endWordPos;
  node->Children = std::move(children);
  return AddOwned(node);
}

int TParserWordList::AddWord(std::unique_ptr<TTerm> term, TTextPoint startPos,
                             std::unique_ptr<TParserWordList> children, TTextPoint endPos, TTextPoint endWordPos) {
  TParserWord* node = NewNode();
  node->Term = term.get();
  node->ownedTerm_ = std::move(term);
  node->StartPos = startPos;
  node->EndPos = endPos;
  node->EndWordPos = endWordPos;
  node->Children = std::move(children);
  return AddOwned(node);
}

std::unique_ptr<TParserWordList> TParserWordList::SubList(bool deep, int fromIndex, int toIndex) const {
  auto list = std::make_unique<TParserWordList>(deep);
  list->ParentWord = ParentWord;
  if (fromIndex < 0) fromIndex = 0;
  if (toIndex >= Count()) toIndex = Count() - 1;
  for (int i = fromIndex; i <= toIndex; ++i) {
    TParserWord* node = items_[static_cast<std::size_t>(i)];
    if (deep) {
      node->CopyTo(true, *list);
    } else {
      list->Add(node);
    }
  }
  return list;
}

void TParserWordList::TakeOver(TParserWordList& source, int fromIndex, int toIndex, TTextPoint origin) {
  TParseArena* arena = source.hold_.arena;
  if (!Empty() || given_ || source.given_ || !arena || (hold_.arena && hold_.arena != arena))
    throw Error("Узлы разбора передаются только из результата разбора в пустой список");
  if (fromIndex < 0) fromIndex = 0;
  if (toIndex >= source.Count()) toIndex = source.Count() - 1;
  if (fromIndex > toIndex) return;
  const auto first = source.items_.begin() + fromIndex;
  const auto last = source.items_.begin() + toIndex + 1;
  items_.assign(first, last);
  if (!hold_.arena) {
    arena->AddRef();
    hold_.arena = arena;
  }
  source.items_.erase(first, last);
  source.flatValid_ = false;
  flatValid_ = false;
  for (int i = fromIndex; i < source.Count(); ++i) source.items_[static_cast<std::size_t>(i)]->index_ = i;

  // Every place of the nodes and of those below them moves to the text's own
  // lines and columns.
  const auto move = [&origin](TTextPoint& point) {
    if (point.Line == origin.Line) point.Col -= origin.Col - 1;
    point.Line -= origin.Line;
  };
  std::vector<TParserWordList*> lists;
  for (int i = 0; i < Count(); ++i) {
    TParserWord* node = items_[static_cast<std::size_t>(i)];
    node->Owner = this;
    node->index_ = i;
  }
  lists.push_back(this);
  while (!lists.empty()) {
    TParserWordList* list = lists.back();
    lists.pop_back();
    for (TParserWord* node : list->items_) {
      move(node->StartPos);
      move(node->EndWordPos);
      move(node->EndPos);
      if (node->Children) lists.push_back(node->Children.get());
    }
  }
}

void TParserWordList::LetGoOfArena() {
  if (!Empty()) throw Error("Память разбора отпускается только пустым списком");
  if (hold_.arena && !inArena_) {
    hold_.arena->Release();
    hold_.arena = nullptr;
  }
}

std::unique_ptr<TParserWordList> TParserWordList::Copy(bool deep) const { return SubList(deep, 0, Count() - 1); }

void TParserWordList::Clear() {
  if (TextList) {
    // Emptying the text unties its words from the nodes before they go.
    TextList->Clear();
    spareText_ = std::move(TextList);
  }
  FreeCreated();
}

TParserWordList* TParserWordList::Root() {
  TParserWordList* list = this;
  while (list->ParentWord && list->ParentWord->Owner) list = list->ParentWord->Owner;
  return list;
}

TParserTextWordList* TParserWordList::RootTextList() const {
  return const_cast<TParserWordList*>(this)->Root()->TextList.get();
}

TParserTextWordList& TParserWordList::EnsureTextList() {
  TParserWordList* root = Root();
  if (root->TextList) {
    root->TextList->Clear();
  } else if (root->spareText_) {
    root->TextList = std::move(root->spareText_);
  } else {
    root->TextList = std::make_unique<TParserTextWordList>(root);
  }
  return *root->TextList;
}

void TParserWordList::BuildText(int indent) {
  TParserWordList* root = Root();
  root->EnsureTextList().AppendTree(*root, indent);
}

}  // namespace ambrix
