#include "font/cff_outlines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <string_view>

namespace vellix {

namespace {

// DICT operators.
constexpr uint16_t kCharset = 15;
constexpr uint16_t kEncoding = 16;
constexpr uint16_t kCharStrings = 17;
constexpr uint16_t kPrivate = 18;
constexpr uint16_t kSubrs = 19;
constexpr uint16_t kRos = 1230;
constexpr uint16_t kCidCount = 1234;
constexpr uint16_t kFdArray = 1236;
constexpr uint16_t kFdSelect = 1237;
// Strings every CFF reader knows without the String INDEX.
constexpr uint32_t kStandardStrings = 391;
// The Type 2 charstring limits: argument stack and subroutine nesting.
constexpr size_t kMaxStack = 48;
constexpr int kMaxDepth = 10;
// Operators followed for one glyph, subroutines included, before it counts
// as one that cannot be followed: the largest CJK glyphs take a few
// thousand, and a hostile font's calls could otherwise multiply without end.
constexpr size_t kMaxSteps = size_t{1} << 16;

bool damaged(std::string* err, const char* what) {
  *err = std::string("damaged font (CFF table: ") + what + ")";
  return false;
}

// The integer value of a DICT operand list's `i`-th number (reals are
// taken as 0, which no offset or count can be).
bool dict_integers(ByteSpan operands, std::vector<int64_t>* values) {
  values->clear();
  size_t at = 0;
  while (at < operands.size()) {
    const uint8_t b = operands.u8(at);
    if (b >= 32 && b <= 246) {
      values->push_back(b - 139);
      at += 1;
    } else if (b >= 247 && b <= 250) {
      values->push_back((b - 247) * 256 + operands.u8(at + 1) + 108);
      at += 2;
    } else if (b >= 251 && b <= 254) {
      values->push_back(-(b - 251) * 256 - operands.u8(at + 1) - 108);
      at += 2;
    } else if (b == 28) {
      values->push_back(operands.s16(at + 1));
      at += 3;
    } else if (b == 29) {
      values->push_back(static_cast<int32_t>(operands.u32(at + 1)));
      at += 5;
    } else if (b == 30) {
      ++at;
      while (at < operands.size()) {
        const uint8_t n = operands.u8(at++);
        if ((n & 0x0F) == 0x0F || (n >> 4) == 0x0F) break;
      }
      values->push_back(0);
    } else {
      return false;
    }
  }
  return true;
}

// The operators of a DICT with their operands' bytes; false when the DICT
// is malformed.
bool parse_dict(ByteSpan dict, std::vector<CffDictEntry>* out) {
  out->clear();
  size_t start = 0, at = 0;
  while (at < dict.size()) {
    const uint8_t b = dict.u8(at);
    if (b <= 21) {
      uint16_t op = b;
      size_t next = at + 1;
      if (b == 12) {
        if (!dict.has(at, 2)) return false;
        op = static_cast<uint16_t>(1200 + dict.u8(at + 1));
        next = at + 2;
      }
      out->push_back({op, dict.sub(start, at - start)});
      start = at = next;
      continue;
    }
    if (b == 28) {
      at += 3;
    } else if (b == 29) {
      at += 5;
    } else if (b == 30) {
      ++at;
      while (true) {
        if (at >= dict.size()) return false;
        const uint8_t n = dict.u8(at++);
        if ((n & 0x0F) == 0x0F || (n >> 4) == 0x0F) break;
      }
    } else if (b >= 32 && b <= 246) {
      at += 1;
    } else if (b >= 247 && b <= 254) {
      at += 2;
    } else {
      return false;
    }
    if (at > dict.size()) return false;
  }
  return start == dict.size();
}

}  // namespace

bool CffIndex::read(ByteSpan table, size_t offset, size_t* end) {
  offsets_.clear();
  if (!table.has(offset, 2)) return false;
  const uint16_t count = table.u16(offset);
  if (count == 0) {
    *end = offset + 2;
    data_ = {};
    return true;
  }
  const uint8_t size = table.u8(offset + 2);
  const size_t first = offset + 3;
  if (size < 1 || size > 4 || !table.has(first, (size_t{count} + 1) * size))
    return false;
  const size_t base = first + (size_t{count} + 1) * size - 1;
  offsets_.reserve(size_t{count} + 1);
  for (size_t i = 0; i <= count; ++i) {
    uint32_t value = 0;
    for (size_t k = 0; k < size; ++k)
      value = value << 8 | table.u8(first + i * size + k);
    if (value < 1 || (!offsets_.empty() && value < offsets_.back())) {
      offsets_.clear();
      return false;
    }
    offsets_.push_back(value);
  }
  if (!table.has(base, offsets_.back())) {
    offsets_.clear();
    return false;
  }
  data_ = table.sub(base, offsets_.back());
  *end = base + offsets_.back();
  return true;
}

ByteSpan CffIndex::at(size_t i) const {
  if (i + 1 >= offsets_.size()) return {};
  return data_.sub(offsets_[i], offsets_[i + 1] - offsets_[i]);
}

namespace {

// The integers of the first entry for `op`, or nothing.
const CffDictEntry* find_entry(const std::vector<CffDictEntry>& dict,
                               uint16_t op) {
  for (const auto& e : dict) {
    if (e.op == op) return &e;
  }
  return nullptr;
}

bool read_private(ByteSpan table, const CffDictEntry* entry,
                  std::vector<CffDictEntry>* dict, CffIndex* subrs) {
  dict->clear();
  if (entry == nullptr) return true;  // no hints, no subroutines
  std::vector<int64_t> v;
  if (!dict_integers(entry->operands, &v) || v.size() != 2 || v[0] < 0 ||
      v[1] < 0 ||
      !table.has(static_cast<size_t>(v[1]), static_cast<size_t>(v[0])))
    return false;
  std::vector<CffDictEntry> all;
  if (!parse_dict(
          table.sub(static_cast<size_t>(v[1]), static_cast<size_t>(v[0])),
          &all))
    return false;
  for (const auto& e : all) {
    if (e.op != kSubrs) {
      dict->push_back(e);
      continue;
    }
    std::vector<int64_t> at;
    size_t end = 0;
    if (!dict_integers(e.operands, &at) || at.size() != 1 || at[0] < 0 ||
        !subrs->read(table, static_cast<size_t>(v[1] + at[0]), &end))
      return false;
  }
  return true;
}

}  // namespace

bool CffOutlines::read(ByteSpan cff, uint16_t glyph_count, std::string* err) {
  table_ = cff;
  if (!cff.has(0, 4) || cff.u8(0) != 1) {
    *err = cff.u8(0) == 2 ? "a variable font (CFF2 outlines) cannot be embedded"
                          : "damaged font (CFF table: header)";
    return false;
  }
  size_t at = cff.u8(2);
  CffIndex names, tops;
  if (!names.read(cff, at, &at) || names.count() != 1)
    return damaged(err, "names");
  name_ = names.at(0);
  if (!tops.read(cff, at, &at) || tops.count() != 1)
    return damaged(err, "top DICT");
  if (!strings_.read(cff, at, &at)) return damaged(err, "strings");
  if (!global_subrs_.read(cff, at, &at)) return damaged(err, "subroutines");
  std::vector<DictEntry> top;
  if (!parse_dict(tops.at(0), &top)) return damaged(err, "top DICT");

  std::vector<int64_t> v;
  auto offset_of = [&](uint16_t op, int64_t* offset) {
    const DictEntry* e = find_entry(top, op);
    if (e == nullptr) return false;
    return dict_integers(e->operands, &v) && v.size() == 1 && v[0] > 0 &&
           (*offset = v[0], true);
  };
  int64_t offset = 0;
  size_t end = 0;
  if (!offset_of(kCharStrings, &offset) ||
      !char_strings_.read(cff, static_cast<size_t>(offset), &end) ||
      char_strings_.count() != glyph_count)
    return damaged(err, "charstrings");
  if (const DictEntry* type = find_entry(top, 1206)) {
    if (!dict_integers(type->operands, &v) || v.size() != 1 || v[0] != 2)
      return damaged(err, "charstring type");
  }

  cid_keyed_ = find_entry(top, kRos) != nullptr;
  fd_of_.assign(glyph_count, 0);
  font_dicts_.clear();
  privates_.clear();
  if (cid_keyed_) {
    CffIndex fds;
    if (!offset_of(kFdArray, &offset) ||
        !fds.read(cff, static_cast<size_t>(offset), &end) || fds.count() == 0 ||
        fds.count() > 255)
      return damaged(err, "font DICTs");
    for (size_t i = 0; i < fds.count(); ++i) {
      std::vector<DictEntry> fd;
      if (!parse_dict(fds.at(i), &fd)) return damaged(err, "font DICT");
      PrivateDict priv;
      if (!read_private(cff, find_entry(fd, kPrivate), &priv.entries,
                        &priv.subrs))
        return damaged(err, "private DICT");
      std::vector<DictEntry> kept;
      for (const auto& e : fd) {
        if (e.op != kPrivate) kept.push_back(e);
      }
      font_dicts_.push_back(std::move(kept));
      privates_.push_back(std::move(priv));
    }
    if (!offset_of(kFdSelect, &offset)) return damaged(err, "FDSelect");
    const auto select = static_cast<size_t>(offset);
    const uint8_t format = cff.u8(select);
    if (format == 0) {
      if (!cff.has(select + 1, glyph_count)) return damaged(err, "FDSelect");
      for (size_t g = 0; g < glyph_count; ++g)
        fd_of_[g] = cff.u8(select + 1 + g);
    } else if (format == 3) {
      const uint16_t ranges = cff.u16(select + 1);
      if (ranges == 0 || !cff.has(select + 3, size_t{ranges} * 3 + 2) ||
          cff.u16(select + 3) != 0)
        return damaged(err, "FDSelect");
      for (size_t r = 0; r < ranges; ++r) {
        const size_t rec = select + 3 + 3 * r;
        const uint16_t first = cff.u16(rec), next = cff.u16(rec + 3);
        if (next < first) return damaged(err, "FDSelect");
        for (size_t g = first; g < next && g < glyph_count; ++g)
          fd_of_[g] = cff.u8(rec + 2);
      }
    } else {
      return damaged(err, "FDSelect");
    }
    for (uint8_t fd : fd_of_) {
      if (fd >= font_dicts_.size()) return damaged(err, "FDSelect");
    }
  } else {
    PrivateDict priv;
    if (!read_private(cff, find_entry(top, kPrivate), &priv.entries,
                      &priv.subrs))
      return damaged(err, "private DICT");
    // The name-keyed font's one private DICT serves as the only font DICT's.
    font_dicts_.emplace_back();
    privates_.push_back(std::move(priv));
  }
  // The subset writes these anew; the rest (the bounding box, the font
  // matrix, the notices) it copies.
  for (const DictEntry& e : top) {
    switch (e.op) {
      case kCharset:
      case kEncoding:
      case kCharStrings:
      case kPrivate:
      case kCidCount:
      case kFdArray:
      case kFdSelect:
        break;
      default:
        top_.push_back(e);
    }
  }
  return true;
}

bool CffOutlines::is_empty(uint16_t glyph) const {
  const ByteSpan cs = char_strings_.at(glyph);
  // An optional width (one number) and endchar.
  return cs.size() == 0 || (cs.size() <= 6 && cs.u8(cs.size() - 1) == 14);
}

namespace {

int bias_of(size_t count) {
  return count < 1240 ? 107 : count < 33900 ? 1131 : 32768;
}

// Follows a glyph's charstring through its subroutines to mark the ones it
// calls. Numbers are kept on a stack only to know which subroutine a call
// names and how many stem hints a mask covers; a program that computes
// with the stack (the deprecated arithmetic operators) cannot be followed,
// and then every subroutine is kept.
// Where a charstring names a subroutine: the number just before the call.
struct CallSite {
  uint8_t length = 0;  // of the number
  bool local = false;
  uint32_t subr = 0;  // the subroutine's number in the whole font
};
// The call sites of each program, by the program's key (see key_of) and
// the sites' offsets in it.
using CallSites = std::map<uint64_t, std::map<uint32_t, CallSite>>;

// Programs: 0 a glyph's charstring, 1 a global subroutine, 2 a local one
// of a font DICT.
uint64_t key_of(int kind, uint8_t fd, size_t index) {
  return uint64_t(kind) << 40 | uint64_t(fd) << 32 | index;
}

class SubrWalk {
 public:
  SubrWalk(const CffIndex& global, const CffIndex& local, uint8_t fd,
           std::vector<bool>* global_used, std::vector<bool>* local_used,
           CallSites* sites, bool* renumberable, bool* locals_from_global)
      : global_(global),
        local_(local),
        fd_(fd),
        global_used_(global_used),
        local_used_(local_used),
        sites_(sites),
        renumberable_(renumberable),
        locals_from_global_(locals_from_global) {}

  /// False when the charstring of glyph `glyph` cannot be followed.
  bool walk(ByteSpan program, uint16_t glyph) {
    stack_.clear();
    stems_ = 0;
    ended_ = false;
    steps_ = 0;
    return run(program, 0, key_of(0, 0, glyph));
  }

 private:
  bool run(ByteSpan p, int depth, uint64_t key) {
    if (depth > kMaxDepth) return false;
    size_t i = 0;
    // Where the last number began and ended: a call whose number is not
    // the one just before it (the number came from elsewhere) cannot
    // have its subroutine renumbered.
    size_t number_at = 0, number_end = SIZE_MAX;
    while (i < p.size() && !ended_) {
      const uint8_t b = p.u8(i);
      if (b >= 32 || b == 28) {
        number_at = i;
        double value = 0;
        if (b == 28) {
          value = p.s16(i + 1);
          i += 3;
        } else if (b <= 246) {
          value = b - 139;
          i += 1;
        } else if (b <= 250) {
          value = (b - 247) * 256 + p.u8(i + 1) + 108;
          i += 2;
        } else if (b <= 254) {
          value = -(b - 251) * 256 - p.u8(i + 1) - 108;
          i += 2;
        } else if (b == 255) {
          value = static_cast<int32_t>(p.u32(i + 1)) / 65536.0;
          i += 5;
        }
        if (i > p.size() || stack_.size() >= kMaxStack) return false;
        stack_.push_back(value);
        number_end = i;
        continue;
      }
      const size_t op_at = i;
      ++i;
      if (++steps_ > kMaxSteps) return false;
      switch (b) {
        case 1:   // hstem
        case 3:   // vstem
        case 18:  // hstemhm
        case 23:  // vstemhm
          stems_ += stack_.size() / 2;
          stack_.clear();
          break;
        case 19:  // hintmask
        case 20:  // cntrmask
          stems_ += stack_.size() / 2;
          stack_.clear();
          i += (stems_ + 7) / 8;
          break;
        case 10:    // callsubr
        case 29: {  // callgsubr
          if (stack_.empty()) return false;
          const bool local = b == 10;
          const CffIndex& subrs = local ? local_ : global_;
          std::vector<bool>& used = local ? *local_used_ : *global_used_;
          const double n = stack_.back() + bias_of(subrs.count());
          stack_.pop_back();
          if (n < 0 || n >= static_cast<double>(subrs.count()) ||
              n != std::floor(n))
            return false;
          const auto index = static_cast<size_t>(n);
          used[index] = true;
          // A global subroutine's local calls name the caller's font
          // DICT's subroutines.
          if (local && (key >> 40) == 1) *locals_from_global_ = true;
          if (number_end == op_at) {
            CallSite site{static_cast<uint8_t>(op_at - number_at), local,
                          static_cast<uint32_t>(index)};
            auto [it, added] = (*sites_)[key].try_emplace(
                static_cast<uint32_t>(number_at), site);
            if (!added && (it->second.subr != site.subr ||
                           it->second.local != site.local))
              *renumberable_ = false;
          } else {
            *renumberable_ = false;
          }
          if (!run(subrs.at(index), depth + 1,
                   key_of(local ? 2 : 1, local ? fd_ : 0, index)))
            return false;
          break;
        }
        case 11:  // return
          return true;
        case 14:  // endchar
          ended_ = true;
          return true;
        case 12: {
          const uint8_t e = p.u8(i++);
          // and, or, not, abs, add, sub, div, neg, eq, drop, put, get,
          // ifelse, random, mul, sqrt, dup, exch, index, roll
          if (e <= 30 && e != 0 && e != 1 && e != 2) return false;
          stack_.clear();
          break;
        }
        default:
          stack_.clear();
      }
    }
    return true;
  }

  const CffIndex& global_;
  const CffIndex& local_;
  uint8_t fd_;
  std::vector<bool>* global_used_;
  std::vector<bool>* local_used_;
  CallSites* sites_;
  bool* renumberable_;
  bool* locals_from_global_;
  std::vector<double> stack_;
  size_t stems_ = 0;
  size_t steps_ = 0;
  bool ended_ = false;
};

void put_u8(std::string* out, uint8_t v) {
  out->push_back(static_cast<char>(v));
}

// A charstring integer in its shortest form.
void put_charstring_int(std::string* out, int32_t v) {
  if (v >= -107 && v <= 107) {
    put_u8(out, static_cast<uint8_t>(v + 139));
  } else if (v >= 108 && v <= 1131) {
    put_u8(out, static_cast<uint8_t>(247 + (v - 108) / 256));
    put_u8(out, static_cast<uint8_t>((v - 108) % 256));
  } else if (v >= -1131 && v <= -108) {
    put_u8(out, static_cast<uint8_t>(251 + (-v - 108) / 256));
    put_u8(out, static_cast<uint8_t>((-v - 108) % 256));
  } else {
    put_u8(out, 28);
    put_u16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
}

// An INDEX of `items`, each given by the function for its number.
template <typename Item>
std::string make_index(size_t count, Item item) {
  std::string out;
  put_u16(&out, static_cast<uint16_t>(count));
  if (count == 0) return out;
  uint64_t total = 1;
  for (size_t i = 0; i < count; ++i) total += item(i).size();
  uint8_t size = total <= 0xFF       ? 1
                 : total <= 0xFFFF   ? 2
                 : total <= 0xFFFFFF ? 3
                                     : 4;
  put_u8(&out, size);
  uint64_t offset = 1;
  auto put_offset = [&](uint64_t v) {
    for (int k = size - 1; k >= 0; --k)
      put_u8(&out, static_cast<uint8_t>(v >> (8 * k)));
  };
  put_offset(offset);
  for (size_t i = 0; i < count; ++i) {
    offset += item(i).size();
    put_offset(offset);
  }
  for (size_t i = 0; i < count; ++i) {
    const ByteSpan b = item(i);
    out.append(b.data(), b.size());
  }
  return out;
}

// A DICT integer in its five-byte form, so that offsets can be filled in
// after the sizes are known.
void put_dict_int(std::string* out, int64_t v) {
  put_u8(out, 29);
  put_u32(out, static_cast<uint32_t>(static_cast<int32_t>(v)));
}

void put_dict_op(std::string* out, uint16_t op) {
  if (op >= 1200) {
    put_u8(out, 12);
    put_u8(out, static_cast<uint8_t>(op - 1200));
  } else {
    put_u8(out, static_cast<uint8_t>(op));
  }
}

void put_entry(std::string* out, const CffDictEntry& e) {
  out->append(e.operands.data(), e.operands.size());
  put_dict_op(out, e.op);
}

ByteSpan span_of(const std::string& s) { return ByteSpan(s.data(), s.size()); }

}  // namespace

// Writes the subset: header, names, top DICT, strings, global
// subroutines, charset, FDSelect, charstrings, font DICTs, then each
// private DICT with its subroutines.
class CffWriter {
 public:
  static std::string write(const CffOutlines& f, const std::vector<bool>& keep);
};

std::string CffWriter::write(const CffOutlines& f,
                             const std::vector<bool>& keep_in) {
  const size_t glyphs = f.char_strings_.count();
  std::vector<uint16_t> kept = {0};
  for (size_t g = 1; g < glyphs && g < keep_in.size(); ++g) {
    if (keep_in[g]) kept.push_back(static_cast<uint16_t>(g));
  }

  // The subroutines the kept glyphs call.
  const size_t fds = f.privates_.size();
  std::vector<bool> global_used(f.global_subrs_.count(), false);
  std::vector<std::vector<bool>> local_used(fds);
  std::vector<bool> fd_used(fds, false);
  for (size_t i = 0; i < fds; ++i)
    local_used[i].assign(f.privates_[i].subrs.count(), false);
  CallSites sites;
  bool renumberable = true, locals_from_global = false;
  for (uint16_t g : kept) {
    const uint8_t fd = f.fd_of_[g];
    fd_used[fd] = true;
    SubrWalk walk(f.global_subrs_, f.privates_[fd].subrs, fd, &global_used,
                  &local_used[fd], &sites, &renumberable, &locals_from_global);
    if (!walk.walk(f.char_strings_.at(g), g)) {
      global_used.assign(global_used.size(), true);
      local_used[fd].assign(local_used[fd].size(), true);
      renumberable = false;
    }
  }
  // A global subroutine that calls local ones serves one font DICT only
  // when the kept glyphs all use one.
  uint8_t only_fd = 0;
  size_t fds_used = 0;
  for (size_t i = 0; i < fds; ++i) {
    if (fd_used[i]) {
      only_fd = static_cast<uint8_t>(i);
      ++fds_used;
    }
  }
  if (locals_from_global && fds_used > 1) renumberable = false;
  // The subroutines kept are numbered anew from 0 and every call names
  // its new number, so that the subset holds nothing of the others;
  // where a call cannot be followed, they keep their numbers and the
  // others are left as bare returns.
  std::vector<uint32_t> global_new(global_used.size(), 0);
  std::vector<std::vector<uint32_t>> local_new(fds);
  std::vector<uint32_t> global_order;
  std::vector<std::vector<uint32_t>> local_order(fds);
  for (size_t i = 0; i < global_used.size(); ++i) {
    if (!renumberable || global_used[i]) {
      global_new[i] = static_cast<uint32_t>(global_order.size());
      global_order.push_back(static_cast<uint32_t>(i));
    }
  }
  for (size_t fd = 0; fd < fds; ++fd) {
    local_new[fd].assign(local_used[fd].size(), 0);
    for (size_t i = 0; i < local_used[fd].size(); ++i) {
      if (!renumberable || local_used[fd][i]) {
        local_new[fd][i] = static_cast<uint32_t>(local_order[fd].size());
        local_order[fd].push_back(static_cast<uint32_t>(i));
      }
    }
  }
  const int global_bias = bias_of(global_order.size());
  // A program with its calls renumbered.
  auto rewritten = [&](ByteSpan program, uint64_t key, uint8_t fd) {
    std::string out;
    const auto found = sites.find(key);
    size_t from = 0;
    if (renumberable && found != sites.end()) {
      for (const auto& [at, site] : found->second) {
        out.append(program.data() + from, at - from);
        const int32_t number =
            site.local
                ? static_cast<int32_t>(local_new[fd][site.subr]) -
                      bias_of(local_order[fd].size())
                : static_cast<int32_t>(global_new[site.subr]) - global_bias;
        put_charstring_int(&out, number);
        from = at + site.length;
      }
    }
    out.append(program.data() + from, program.size() - from);
    return out;
  };

  // Strings: the font's own, then the registry and ordering when the
  // font was name-keyed.
  const auto own_strings = static_cast<uint32_t>(f.strings_.count());
  const std::string adobe = "Adobe", identity = "Identity";
  std::string strings = make_index(
      own_strings + (f.cid_keyed_ ? 0 : 2), [&](size_t i) -> ByteSpan {
        if (i < own_strings) return f.strings_.at(i);
        return span_of(i == own_strings ? adobe : identity);
      });

  static const char kReturn = 11;
  std::vector<std::string> programs;
  programs.reserve(global_order.size());
  for (uint32_t i : global_order) {
    programs.push_back(global_used[i] ? rewritten(f.global_subrs_.at(i),
                                                  key_of(1, 0, i), only_fd)
                                      : std::string(1, kReturn));
  }
  std::string global = make_index(
      programs.size(), [&](size_t i) { return span_of(programs[i]); });

  // charset: glyph i of the subset is CID kept[i]; ranges of consecutive
  // CIDs (format 2).
  std::string charset;
  put_u8(&charset, 2);
  for (size_t i = 1; i < kept.size();) {
    size_t j = i;
    while (j + 1 < kept.size() && kept[j + 1] == kept[j] + 1 &&
           j + 1 - i < 0xFFFF)
      ++j;
    put_u16(&charset, kept[i]);
    put_u16(&charset, static_cast<uint16_t>(j - i));
    i = j + 1;
  }

  // FDSelect: ranges of glyphs with one font DICT (format 3). Font DICTs
  // that no kept glyph uses are kept too, so their numbers stay.
  std::string select;
  put_u8(&select, 3);
  std::string ranges;
  uint16_t range_count = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i == 0 || f.fd_of_[kept[i]] != f.fd_of_[kept[i - 1]]) {
      put_u16(&ranges, static_cast<uint16_t>(i));
      put_u8(&ranges, f.fd_of_[kept[i]]);
      ++range_count;
    }
  }
  put_u16(&select, range_count);
  select += ranges;
  put_u16(&select, static_cast<uint16_t>(kept.size()));

  programs.clear();
  for (uint16_t g : kept)
    programs.push_back(
        rewritten(f.char_strings_.at(g), key_of(0, 0, g), f.fd_of_[g]));
  std::string char_strings =
      make_index(kept.size(), [&](size_t i) { return span_of(programs[i]); });

  // Private DICTs, each followed by its subroutines (whose offset counts
  // from the start of the DICT).
  std::vector<std::string> privates(fds);
  std::vector<size_t> private_dict_sizes(fds);
  for (size_t i = 0; i < fds; ++i) {
    std::string& p = privates[i];
    for (const auto& e : f.privates_[i].entries) put_entry(&p, e);
    const CffIndex& subrs = f.privates_[i].subrs;
    // A font DICT that no kept glyph uses needs no subroutines.
    if (fd_used[i] && subrs.count() > 0) {
      put_dict_int(&p, static_cast<int64_t>(p.size() + 6));
      put_dict_op(&p, kSubrs);
      private_dict_sizes[i] = p.size();
      programs.clear();
      for (uint32_t k : local_order[i]) {
        programs.push_back(
            local_used[i][k]
                ? rewritten(subrs.at(k), key_of(2, static_cast<uint8_t>(i), k),
                            static_cast<uint8_t>(i))
                : std::string(1, kReturn));
      }
      p += make_index(programs.size(),
                      [&](size_t k) { return span_of(programs[k]); });
    } else {
      private_dict_sizes[i] = p.size();
    }
  }

  // Font DICTs with their Private entries, offsets to be filled in.
  auto font_dict = [&](size_t i, size_t private_at) {
    std::string d;
    for (const auto& e : f.font_dicts_[i]) put_entry(&d, e);
    put_dict_int(&d, static_cast<int64_t>(private_dict_sizes[i]));
    put_dict_int(&d, static_cast<int64_t>(private_at));
    put_dict_op(&d, 18);
    return d;
  };
  auto top_dict = [&](size_t charset_at, size_t select_at, size_t strings_at,
                      size_t fd_array_at) {
    std::string d;
    if (!f.cid_keyed_) {
      put_dict_int(&d, kStandardStrings + own_strings);
      put_dict_int(&d, kStandardStrings + own_strings + 1);
      put_dict_int(&d, 0);
      put_dict_op(&d, kRos);
    }
    for (const auto& e : f.top_) {
      // ROS comes first in a CID-keyed font's top DICT.
      if (e.op == kRos) put_entry(&d, e);
    }
    for (const auto& e : f.top_) {
      if (e.op != kRos) put_entry(&d, e);
    }
    put_dict_int(&d, static_cast<int64_t>(kept.back()) + 1);
    put_dict_op(&d, kCidCount);
    put_dict_int(&d, static_cast<int64_t>(charset_at));
    put_dict_op(&d, kCharset);
    put_dict_int(&d, static_cast<int64_t>(select_at));
    put_dict_op(&d, kFdSelect);
    put_dict_int(&d, static_cast<int64_t>(strings_at));
    put_dict_op(&d, kCharStrings);
    put_dict_int(&d, static_cast<int64_t>(fd_array_at));
    put_dict_op(&d, kFdArray);
    return d;
  };

  std::string head;
  put_u8(&head, 1);
  put_u8(&head, 0);
  put_u8(&head, 4);
  put_u8(&head, 4);
  head += make_index(1, [&](size_t) { return f.name_; });
  // Every offset is written in five bytes, so the sizes are known before
  // the offsets are.
  const std::string probe = top_dict(0, 0, 0, 0);
  const size_t top_size =
      make_index(1, [&](size_t) { return span_of(probe); }).size();
  const size_t charset_at =
      head.size() + top_size + strings.size() + global.size();
  const size_t select_at = charset_at + charset.size();
  const size_t char_strings_at = select_at + select.size();
  const size_t fd_array_at = char_strings_at + char_strings.size();
  std::vector<std::string> dicts(fds);
  for (size_t i = 0; i < fds; ++i) dicts[i] = font_dict(i, 0);
  const size_t fd_array_size =
      make_index(fds, [&](size_t i) { return span_of(dicts[i]); }).size();
  size_t private_at = fd_array_at + fd_array_size;
  for (size_t i = 0; i < fds; ++i) {
    dicts[i] = font_dict(i, private_at);
    private_at += privates[i].size();
  }

  const std::string top =
      top_dict(charset_at, select_at, char_strings_at, fd_array_at);
  std::string out = head;
  out += make_index(1, [&](size_t) { return span_of(top); });
  out += strings;
  out += global;
  out += charset;
  out += select;
  out += char_strings;
  out += make_index(fds, [&](size_t i) { return span_of(dicts[i]); });
  for (const std::string& p : privates) out += p;
  return out;
}

std::string CffOutlines::subset(const std::vector<bool>& keep) const {
  return CffWriter::write(*this, keep);
}

}  // namespace vellix
