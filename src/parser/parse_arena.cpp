/*
 * Makes plain terms in the arena and records each one for destruction at a reset. Also hands out
 * terms shared across parses from a bounded store that marks itself full instead of growing past
 * its limits.
 */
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
  if (TTerm* const* kept = terms_.Find(text, hash)) return *kept;
  // A text already stored is still found; only a new one is refused once either bound is reached.
  if (terms_.Size() >= kMaxTerms || text_ + text.size() > kMaxText) {
    full_ = true;
    return nullptr;
  }
  TTerm* term = memory_.NewPlainTerm(text);
  terms_.Insert(text, hash, term);
  text_ += text.size();
  return term;
}

void TParseArena::DestroyTerms() {
  for (TTerm* term : terms_) term->~TTerm();
  terms_.clear();
}

}  // namespace ambrix
