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
    drew_ = false;
    return run(program, 0, key_of(0, 0, glyph));
  }
  /// True when the program walked drew a line or a curve (a move alone
  /// draws nothing).
  bool drew() const { return drew_; }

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
          // With four numbers more than the width, an accented character
          // made of two others (seac).
          if (stack_.size() >= 4) drew_ = true;
          ended_ = true;
          return true;
        case 12: {
          const uint8_t e = p.u8(i++);
          // and, or, not, abs, add, sub, div, neg, eq, drop, put, get,
          // ifelse, random, mul, sqrt, dup, exch, index, roll
          if (e <= 30 && e != 0 && e != 1 && e != 2) return false;
          if (e >= 34 && e <= 37) drew_ = true;  // the flex curves
          stack_.clear();
          break;
        }
        case 5:   // rlineto
        case 6:   // hlineto
        case 7:   // vlineto
        case 8:   // rrcurveto
        case 24:  // rcurveline
        case 25:  // rlinecurve
        case 26:  // vvcurveto
        case 27:  // hhcurveto
        case 30:  // vhcurveto
        case 31:  // hvcurveto
          drew_ = true;
          stack_.clear();
          break;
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
  bool drew_ = false;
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

bool CffOutlines::draws(uint16_t glyph) const {
  if (glyph >= char_strings_.count()) return false;
  const uint8_t fd = fd_of_[glyph];
  const CffIndex& local = privates_[fd].subrs;
  std::vector<bool> global_used(global_subrs_.count()),
      local_used(local.count());
  CallSites sites;
  bool renumberable = true, locals_from_global = false;
  SubrWalk walk(global_subrs_, local, fd, &global_used, &local_used, &sites,
                &renumberable, &locals_from_global);
  return walk.walk(char_strings_.at(glyph), glyph) && walk.drew();
}

namespace {

// Which subroutines a subset keeps and the number each takes in it.
struct SubrPlan {
  std::vector<bool> global_used;
  std::vector<std::vector<bool>> local_used;  // by font DICT
  std::vector<bool> fd_used;
  CallSites sites;
  // False when some call cannot have its number rewritten: then every
  // subroutine keeps its number and those not called become bare returns.
  bool renumberable = true;
  bool locals_from_global = false;
  // The font DICT whose local subroutines the global ones call, when the
  // kept glyphs all use one.
  uint8_t only_fd = 0;
  std::vector<uint32_t> global_new, global_order;
  std::vector<std::vector<uint32_t>> local_new, local_order;
};

// The number each kept subroutine takes, counting from 0 in the order of
// the whole font; `order` lists the kept ones by their old numbers.
void number_kept(const std::vector<bool>& used, bool keep_all,
                 std::vector<uint32_t>* renumbered,
                 std::vector<uint32_t>* order) {
  renumbered->assign(used.size(), 0);
  for (size_t i = 0; i < used.size(); ++i) {
    if (keep_all || used[i]) {
      (*renumbered)[i] = static_cast<uint32_t>(order->size());
      order->push_back(static_cast<uint32_t>(i));
    }
  }
}

}  // namespace

// Writes the subset: header, names, top DICT, strings, global
// subroutines, charset, FDSelect, charstrings, font DICTs, then each
// private DICT with its subroutines. First it plans which subroutines to
// keep; then each piece is written on its own; last the offsets that the
// top and font DICTs give are worked out from the pieces' sizes.
class CffWriter {
 public:
  CffWriter(const CffOutlines& font, const std::vector<bool>& keep);
  std::string write() const;

 private:
  void mark_subroutines();
  void number_subroutines();
  std::string rewritten(ByteSpan program, uint64_t key, uint8_t fd) const;
  std::string kept_subroutines(const CffIndex& subrs,
                               const std::vector<uint32_t>& order,
                               const std::vector<bool>& used, int kind,
                               uint8_t fd) const;
  std::string strings() const;
  std::string charset() const;
  std::string fd_select() const;
  std::string char_strings() const;
  std::string private_dict(size_t fd, size_t* dict_size) const;
  std::string font_dict(size_t fd, size_t private_size,
                        size_t private_at) const;
  std::string top_dict(size_t charset_at, size_t select_at,
                       size_t char_strings_at, size_t fd_array_at) const;

  const CffOutlines& f_;
  std::vector<uint16_t> kept_;  // glyph 0 and those asked for, ascending
  SubrPlan plan_;
};

CffWriter::CffWriter(const CffOutlines& font, const std::vector<bool>& keep)
    : f_(font), kept_{0} {
  const size_t glyphs = f_.char_strings_.count();
  for (size_t g = 1; g < glyphs && g < keep.size(); ++g) {
    if (keep[g]) kept_.push_back(static_cast<uint16_t>(g));
  }
  mark_subroutines();
  number_subroutines();
}

// The subroutines the kept glyphs call; all of them where a glyph's
// program cannot be followed.
void CffWriter::mark_subroutines() {
  const size_t fds = f_.privates_.size();
  SubrPlan& p = plan_;
  p.global_used.assign(f_.global_subrs_.count(), false);
  p.local_used.resize(fds);
  p.fd_used.assign(fds, false);
  for (size_t i = 0; i < fds; ++i)
    p.local_used[i].assign(f_.privates_[i].subrs.count(), false);
  for (uint16_t g : kept_) {
    const uint8_t fd = f_.fd_of_[g];
    p.fd_used[fd] = true;
    SubrWalk walk(f_.global_subrs_, f_.privates_[fd].subrs, fd, &p.global_used,
                  &p.local_used[fd], &p.sites, &p.renumberable,
                  &p.locals_from_global);
    if (!walk.walk(f_.char_strings_.at(g), g)) {
      p.global_used.assign(p.global_used.size(), true);
      p.local_used[fd].assign(p.local_used[fd].size(), true);
      p.renumberable = false;
    }
  }
}

// The subroutines kept are numbered anew from 0 and every call names its
// new number, so that the subset holds nothing of the others; where a call
// cannot be followed, they keep their numbers and the others are left as
// bare returns.
void CffWriter::number_subroutines() {
  SubrPlan& p = plan_;
  const size_t fds = f_.privates_.size();
  // A global subroutine that calls local ones serves one font DICT only
  // when the kept glyphs all use one.
  size_t fds_used = 0;
  for (size_t i = 0; i < fds; ++i) {
    if (p.fd_used[i]) {
      p.only_fd = static_cast<uint8_t>(i);
      ++fds_used;
    }
  }
  if (p.locals_from_global && fds_used > 1) p.renumberable = false;
  number_kept(p.global_used, !p.renumberable, &p.global_new, &p.global_order);
  p.local_new.resize(fds);
  p.local_order.resize(fds);
  for (size_t fd = 0; fd < fds; ++fd) {
    number_kept(p.local_used[fd], !p.renumberable, &p.local_new[fd],
                &p.local_order[fd]);
  }
}

// A program with its calls renumbered.
std::string CffWriter::rewritten(ByteSpan program, uint64_t key,
                                 uint8_t fd) const {
  const SubrPlan& p = plan_;
  std::string out;
  const auto found = p.sites.find(key);
  size_t from = 0;
  if (p.renumberable && found != p.sites.end()) {
    const int global_bias = bias_of(p.global_order.size());
    for (const auto& [at, site] : found->second) {
      out.append(program.data() + from, at - from);
      const int32_t number =
          site.local
              ? static_cast<int32_t>(p.local_new[fd][site.subr]) -
                    bias_of(p.local_order[fd].size())
              : static_cast<int32_t>(p.global_new[site.subr]) - global_bias;
      put_charstring_int(&out, number);
      from = at + site.length;
    }
  }
  out.append(program.data() + from, program.size() - from);
  return out;
}

// An INDEX of the subroutines in `order`: those called, rewritten, and a
// bare return for each that only holds its number.
std::string CffWriter::kept_subroutines(const CffIndex& subrs,
                                        const std::vector<uint32_t>& order,
                                        const std::vector<bool>& used, int kind,
                                        uint8_t fd) const {
  static const char kReturn = 11;
  std::vector<std::string> programs;
  programs.reserve(order.size());
  for (uint32_t k : order) {
    programs.push_back(used[k] ? rewritten(subrs.at(k), key_of(kind, fd, k),
                                           kind == 1 ? plan_.only_fd : fd)
                               : std::string(1, kReturn));
  }
  return make_index(programs.size(),
                    [&](size_t i) { return span_of(programs[i]); });
}

// The font's own strings, then the registry and ordering when the font was
// name-keyed.
std::string CffWriter::strings() const {
  const auto own = static_cast<uint32_t>(f_.strings_.count());
  const std::string adobe = "Adobe", identity = "Identity";
  return make_index(own + (f_.cid_keyed_ ? 0 : 2), [&](size_t i) -> ByteSpan {
    if (i < own) return f_.strings_.at(i);
    return span_of(i == own ? adobe : identity);
  });
}

// Glyph i of the subset is CID kept_[i]; ranges of consecutive CIDs
// (format 2).
std::string CffWriter::charset() const {
  std::string out;
  put_u8(&out, 2);
  for (size_t i = 1; i < kept_.size();) {
    size_t j = i;
    while (j + 1 < kept_.size() && kept_[j + 1] == kept_[j] + 1 &&
           j + 1 - i < 0xFFFF)
      ++j;
    put_u16(&out, kept_[i]);
    put_u16(&out, static_cast<uint16_t>(j - i));
    i = j + 1;
  }
  return out;
}

// Ranges of glyphs with one font DICT (format 3). Font DICTs that no kept
// glyph uses are kept too, so their numbers stay.
std::string CffWriter::fd_select() const {
  std::string ranges;
  uint16_t range_count = 0;
  for (size_t i = 0; i < kept_.size(); ++i) {
    if (i == 0 || f_.fd_of_[kept_[i]] != f_.fd_of_[kept_[i - 1]]) {
      put_u16(&ranges, static_cast<uint16_t>(i));
      put_u8(&ranges, f_.fd_of_[kept_[i]]);
      ++range_count;
    }
  }
  std::string out;
  put_u8(&out, 3);
  put_u16(&out, range_count);
  out += ranges;
  put_u16(&out, static_cast<uint16_t>(kept_.size()));
  return out;
}

std::string CffWriter::char_strings() const {
  std::vector<std::string> programs;
  programs.reserve(kept_.size());
  for (uint16_t g : kept_)
    programs.push_back(
        rewritten(f_.char_strings_.at(g), key_of(0, 0, g), f_.fd_of_[g]));
  return make_index(kept_.size(),
                    [&](size_t i) { return span_of(programs[i]); });
}

// Private DICT `fd` followed by its subroutines (whose offset counts from
// the start of the DICT); `*dict_size` is the DICT's own size.
std::string CffWriter::private_dict(size_t fd, size_t* dict_size) const {
  std::string p;
  for (const auto& e : f_.privates_[fd].entries) put_entry(&p, e);
  const CffIndex& subrs = f_.privates_[fd].subrs;
  // A font DICT that no kept glyph uses needs no subroutines.
  if (!plan_.fd_used[fd] || subrs.count() == 0) {
    *dict_size = p.size();
    return p;
  }
  put_dict_int(&p, static_cast<int64_t>(p.size() + 6));
  put_dict_op(&p, kSubrs);
  *dict_size = p.size();
  p += kept_subroutines(subrs, plan_.local_order[fd], plan_.local_used[fd], 2,
                        static_cast<uint8_t>(fd));
  return p;
}

// Font DICT `fd` with its Private entry.
std::string CffWriter::font_dict(size_t fd, size_t private_size,
                                 size_t private_at) const {
  std::string d;
  for (const auto& e : f_.font_dicts_[fd]) put_entry(&d, e);
  put_dict_int(&d, static_cast<int64_t>(private_size));
  put_dict_int(&d, static_cast<int64_t>(private_at));
  put_dict_op(&d, kPrivate);
  return d;
}

std::string CffWriter::top_dict(size_t charset_at, size_t select_at,
                                size_t char_strings_at,
                                size_t fd_array_at) const {
  std::string d;
  if (!f_.cid_keyed_) {
    const auto own = static_cast<int64_t>(f_.strings_.count());
    put_dict_int(&d, kStandardStrings + own);
    put_dict_int(&d, kStandardStrings + own + 1);
    put_dict_int(&d, 0);
    put_dict_op(&d, kRos);
  }
  for (const auto& e : f_.top_) {
    // ROS comes first in a CID-keyed font's top DICT.
    if (e.op == kRos) put_entry(&d, e);
  }
  for (const auto& e : f_.top_) {
    if (e.op != kRos) put_entry(&d, e);
  }
  put_dict_int(&d, static_cast<int64_t>(kept_.back()) + 1);
  put_dict_op(&d, kCidCount);
  put_dict_int(&d, static_cast<int64_t>(charset_at));
  put_dict_op(&d, kCharset);
  put_dict_int(&d, static_cast<int64_t>(select_at));
  put_dict_op(&d, kFdSelect);
  put_dict_int(&d, static_cast<int64_t>(char_strings_at));
  put_dict_op(&d, kCharStrings);
  put_dict_int(&d, static_cast<int64_t>(fd_array_at));
  put_dict_op(&d, kFdArray);
  return d;
}

std::string CffWriter::write() const {
  const size_t fds = f_.privates_.size();
  std::string head;
  for (uint8_t b : {1, 0, 4, 4}) put_u8(&head, b);  // version 1.0, sizes
  head += make_index(1, [&](size_t) { return f_.name_; });
  const std::string strings_index = strings();
  const std::string global = kept_subroutines(
      f_.global_subrs_, plan_.global_order, plan_.global_used, 1, 0);
  const std::string charset_table = charset();
  const std::string select = fd_select();
  const std::string glyphs = char_strings();
  std::vector<std::string> privates(fds);
  std::vector<size_t> private_sizes(fds);
  for (size_t i = 0; i < fds; ++i)
    privates[i] = private_dict(i, &private_sizes[i]);

  // Every offset is written in five bytes, so the sizes are known before
  // the offsets are.
  const std::string probe = top_dict(0, 0, 0, 0);
  const size_t top_size =
      make_index(1, [&](size_t) { return span_of(probe); }).size();
  const size_t charset_at =
      head.size() + top_size + strings_index.size() + global.size();
  const size_t select_at = charset_at + charset_table.size();
  const size_t char_strings_at = select_at + select.size();
  const size_t fd_array_at = char_strings_at + glyphs.size();
  std::vector<std::string> dicts(fds);
  for (size_t i = 0; i < fds; ++i) dicts[i] = font_dict(i, private_sizes[i], 0);
  size_t private_at = fd_array_at + make_index(fds, [&](size_t i) {
                                      return span_of(dicts[i]);
                                    }).size();
  for (size_t i = 0; i < fds; ++i) {
    dicts[i] = font_dict(i, private_sizes[i], private_at);
    private_at += privates[i].size();
  }

  const std::string top =
      top_dict(charset_at, select_at, char_strings_at, fd_array_at);
  std::string out = head;
  out += make_index(1, [&](size_t) { return span_of(top); });
  out += strings_index;
  out += global;
  out += charset_table;
  out += select;
  out += glyphs;
  out += make_index(fds, [&](size_t i) { return span_of(dicts[i]); });
  for (const std::string& p : privates) out += p;
  return out;
}

std::string CffOutlines::subset(const std::vector<bool>& keep) const {
  return CffWriter(*this, keep).write();
}

}  // namespace vellix
