#include "parser/parse_arena.h"

#include "parser/term.h"

namespace ambrix {

TTerm* TParseArena::NewPlainTerm(std::string_view text) {
  // Room first, so that a term is never left untracked.
  if (terms_.size() == terms_.capacity()) terms_.reserve(terms_.empty() ? 64 : terms_.size() * 2);
  TTerm* term = New<TTerm>(TTerm::PlainText{}, text);
  terms_.push_back(term);
  return term;
}

TTerm* TPlainTermStore::TermOf(std::string_view text, std::uint64_t hash) {
  if (!slots_.empty()) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
      const Entry& entry = entries_[slots_[slot] - 1];
      if (entry.hash == hash && entry.term->StartText() == text) return entry.term;
    }
  }
  if (entries_.size() >= kMaxTerms || text_ + text.size() > kMaxText) {
    full_ = true;
    return nullptr;
  }
  // At most half the slots are taken, so that a look-up ends soon.
  if (2 * (entries_.size() + 1) > slots_.size()) Grow();
  TTerm* term = memory_.NewPlainTerm(text);
  entries_.push_back(Entry{hash, term});
  text_ += text.size();
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  while (slots_[slot] != 0) slot = (slot + 1) & mask;
  slots_[slot] = static_cast<std::uint32_t>(entries_.size());
  return term;
}

void TPlainTermStore::Grow() {
  slots_.assign(slots_.empty() ? 256 : 2 * slots_.size(), 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t slot = entries_[i].hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

void TParseArena::DestroyTerms() {
  for (TTerm* term : terms_) term->~TTerm();
  terms_.clear();
}

}  // namespace ambrix
