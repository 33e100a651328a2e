#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ambrix {

/// Texts or type names a search looks for, in the form searches compare
/// (trimmed, upper case), each with its CaseFoldKey. Made once where the
/// words are fixed (a rule's own words, as a static): the searches run many
/// times per object, and normalising their words at every call was a good
/// part of them.
class TSearchWords {
 public:
  TSearchWords(std::initializer_list<std::string_view> values);
  explicit TSearchWords(std::span<const std::string_view> values);

  std::size_t Size() const { return values_.size(); }
  std::uint32_t Key(std::size_t i) const { return keys_[i]; }
  /// False when a value before value `i` has the same key.
  bool FirstOfKey(std::size_t i) const { return firstOfKey_[i] != 0; }
  /// True when `normal` (normal form already) is one of the values.
  bool Contains(std::string_view normal) const;
  /// True when `text` upper-cased equals one of the values.
  bool ContainsUpperOf(std::string_view text) const;
  /// False when no value can equal a text of CaseFoldKey `key`.
  bool MayHave(std::uint32_t key) const;

 private:
  std::vector<std::string> values_;
  std::vector<std::uint32_t> keys_;
  std::vector<std::uint8_t> firstOfKey_;
};

}  // namespace ambrix
