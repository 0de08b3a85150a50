// Finds where units end in text that arrives in spans, without copying it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vellix {

/// Follows unit boundaries across spans of text: a unit ends after an LF or
/// after its 255th byte.
class UnitScan {
 public:
  static constexpr size_t kMaxUnit = 255;

  /// Scans [p, end) until `quota` units have ended or the span is used up.
  /// Adds the units ended to `*ended` and returns where scanning stopped.
  const char* advance(const char* p, const char* end, int64_t quota,
                      int64_t* ended);
  /// True when a unit has begun and not yet ended.
  bool in_unit() const { return unit_len_ > 0; }

 private:
  size_t unit_len_ = 0;
};

/// Counts units in text that arrives in spans: each line of L bytes (its LF
/// included) makes L / 255 units, rounded up.
class UnitCount {
 public:
  /// Adds the units of the lines that end in [p, end).
  void add(const char* p, const char* end);
  /// The units counted, the unfinished last line included.
  int64_t total() const;

 private:
  int64_t units_ = 0;
  uint64_t line_len_ = 0;  // bytes of the line begun and not yet ended
};

}  // namespace vellix
