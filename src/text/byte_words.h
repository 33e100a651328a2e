#pragma once

#include <cstdint>

namespace ambrix {

/// Eight bytes looked at as one word: the words of bytes the scans of
/// texts test and count at once.
inline constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;  ///< 1 in every byte
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;  ///< bit 7 of every byte

/// The number of bytes of `marks` that have bit 7 set, for a word in which
/// no other bit is (the marks a scan makes). A multiplication adds them up:
/// the plain x86-64 the program is built for has no instruction that counts
/// bits, and std::popcount becomes a library call there.
inline int CountMarkedBytes(std::uint64_t marks) {
  return static_cast<int>(((marks >> 7) * kEachByte) >> 56);
}

/// Bit 7 in a byte of `w` below `n` (at most 0x80); a byte above a marked
/// one may be marked too, so the marks say only whether there is any.
inline std::uint64_t MarkBytesBelow(std::uint64_t w, unsigned char n) { return (w - kEachByte * n) & ~w & kHighBits; }

/// MarkBytesBelow 14: a tab, a line feed, a carriage return among them.
inline std::uint64_t MarkBytesBelow14(std::uint64_t w) { return MarkBytesBelow(w, 14); }

/// Bit 7 in a byte of `w` that is `c`; like MarkBytesBelow, the marks say
/// only whether there is any.
inline std::uint64_t MarkBytesEqual(std::uint64_t w, unsigned char c) {
  const std::uint64_t x = w ^ (kEachByte * c);
  return (x - kEachByte) & ~x & kHighBits;
}

/// Bit 7 in every UTF-8 continuation byte (10xxxxxx) of `w`: the bytes that
/// start no character.
inline std::uint64_t MarkContinuationBytes(std::uint64_t w) { return w & ~(w << 1) & kHighBits; }

}  // namespace ambrix
