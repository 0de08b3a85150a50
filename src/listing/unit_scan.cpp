#include "listing/unit_scan.h"

#include "listing/line_scan.h"

namespace vellix {

// A sixteen-byte chunk can be taken whole when no unit can reach 255 bytes
// inside it: then every LF in it ends a unit, and only the LFs need
// counting. Otherwise one unit is found at a time.
const char* UnitScan::advance(const char* p, const char* end, int64_t quota,
                              int64_t* ended) {
  int64_t done = 0;
  while (p < end && done < quota) {
    if (end - p >= 16 && unit_len_ + 16 <= kMaxUnit) {
      uint32_t mask = lf_mask16(p);
      if (mask == 0) {
        unit_len_ += 16;
        p += 16;
        continue;
      }
      int64_t lfs = bits16(mask);
      if (done + lfs < quota) {
        done += lfs;
        unit_len_ = static_cast<unsigned>(__builtin_clz(mask)) - 16;
        p += 16;
        continue;
      }
      for (int64_t skip = quota - done - 1; skip > 0; --skip) mask &= mask - 1;
      p += static_cast<unsigned>(__builtin_ctz(mask)) + 1;
      unit_len_ = 0;
      done = quota;
      break;
    }
    size_t to_cut = kMaxUnit - unit_len_;
    size_t avail = static_cast<size_t>(end - p);
    size_t look = to_cut < avail ? to_cut : avail;
    const char* lf = find_lf(p, look, end);
    if (lf != nullptr) {
      p = lf + 1;
    } else if (look == to_cut) {
      p += look;
    } else {
      unit_len_ += look;
      p = end;
      break;
    }
    unit_len_ = 0;
    ++done;
  }
  *ended += done;
  return p;
}

namespace {

int64_t units_of_line(uint64_t len) {
  return static_cast<int64_t>((len + UnitScan::kMaxUnit - 1) /
                              UnitScan::kMaxUnit);
}

}  // namespace

// Lines ending inside one sixteen-byte chunk, after the first, are shorter
// than sixteen bytes and so one unit each; only the first line ending in a
// chunk can be long, and it is measured from the carried length.
void UnitCount::add(const char* p, const char* end) {
  while (end - p >= 16) {
    uint32_t mask = lf_mask16(p);
    if (mask == 0) {
      line_len_ += 16;
    } else {
      uint64_t first =
          line_len_ + static_cast<unsigned>(__builtin_ctz(mask)) + 1;
      units_ += bits16(mask);
      if (first > UnitScan::kMaxUnit) units_ += units_of_line(first) - 1;
      line_len_ = static_cast<unsigned>(__builtin_clz(mask)) - 16;
    }
    p += 16;
  }
  for (; p < end; ++p) {
    ++line_len_;
    if (*p == '\n') {
      units_ += units_of_line(line_len_);
      line_len_ = 0;
    }
  }
}

int64_t UnitCount::total() const { return units_ + units_of_line(line_len_); }

}  // namespace vellix
