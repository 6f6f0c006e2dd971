#include "engine/reflect/names.h"

#include <cstring>
#include <string>
#include <vector>

namespace qf {
namespace {

// Names are short (an operation's name is a word or two): whole words read at once, the last
// one overlapping the one before, mixed by multiply. A byte-at-a-time hash, or a copy of the
// tail of unknown length, costs more than the rest of a lookup at these lengths.
constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;

uint64_t Mix(uint64_t h, uint64_t word) {
  h = (h ^ word) * kMul;
  return h ^ (h >> 29);
}

uint64_t Load64(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

uint64_t Load32(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

uint64_t HashOf(std::string_view s) {
  const char* p = s.data();
  const size_t n = s.size();
  const uint64_t h = Mix(kMul, n);
  if (n >= 8) {
    uint64_t mixed = h;
    for (size_t i = 0; i + 8 < n; i += 8) mixed = Mix(mixed, Load64(p + i));
    return Mix(mixed, Load64(p + n - 8));
  }
  if (n >= 4) return Mix(h, Load32(p) << 32 | Load32(p + n - 4));
  if (n > 0) return Mix(h, uint64_t(uint8_t(p[0])) << 16 | uint64_t(uint8_t(p[n / 2])) << 8 | uint8_t(p[n - 1]));
  return h;
}

// The same words compared inline: a call to memcmp costs more than the compare at these lengths.
bool SameText(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char *p = a.data(), *q = b.data();
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (Load64(p + i) != Load64(q + i)) return false;
    return Load64(p + n - 8) == Load64(q + n - 8);
  }
  if (n >= 4) return Load32(p) == Load32(q) && Load32(p + n - 4) == Load32(q + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

// Open addressing on a power-of-two table, at most half full; slot 0 of `texts` is no name.
class NameTable {
 public:
  NameTable() : texts_(1), slots_(64) {}

  NameId Find(std::string_view name) const {
    const uint64_t hash = HashOf(name);
    for (size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[i];
      if (!slot.id) return {};
      if (slot.hash == hash && SameText(texts_[slot.id], name)) return {slot.id};
    }
  }

  NameId Intern(std::string_view name) {
    if (NameId known = Find(name)) return known;
    if ((texts_.size() + 1) * 2 > slots_.size()) Grow();
    const auto id = uint32_t(texts_.size());
    texts_.emplace_back(name);
    Place({HashOf(name), id});
    return {id};
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    uint32_t id = 0;
  };
  void Place(Slot slot) {
    size_t i = slot.hash & (slots_.size() - 1);
    while (slots_[i].id) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = slot;
  }
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.id) Place(slot);
  }

  std::vector<std::string> texts_;  // by id
  std::vector<Slot> slots_;
};

NameTable& Table() {
  static NameTable table;
  return table;
}

}  // namespace

NameId InternName(std::string_view name) { return Table().Intern(name); }
NameId FindName(std::string_view name) { return Table().Find(name); }

}  // namespace qf
