/*
 * Splits text into grapheme clusters by giving each character a kind and comparing it with what
 * came before. Pairs of kinds settle most cases in joins(); emoji sequences and flags need longer
 * memory, which ClusterBreaker keeps in flags updated after each decision. Characters must
 * therefore be fed in text order.
 */
#include "text/grapheme_clusters.h"

#include <algorithm>
#include <iterator>

#include "text/grapheme_break_table.h"
#include "text/plane_kinds.h"

namespace vellix {

namespace {

static_assert(runs_ascend(kClusterRuns));
constexpr std::array<ClusterKind, kPlaneKinds> kPlane =
    plane_kinds(kClusterRuns, ClusterKind::kOther);

// Whether a character of kind `next` joins one of kind `last` (the rules
// that look at two characters only; the caller handles the rest).
bool joins(ClusterKind last, ClusterKind next) {
  using K = ClusterKind;
  // Tested before the control rules, which would otherwise split CR LF in two.
  if (last == K::kCR) return next == K::kLF;
  if (last == K::kLF || last == K::kControl) return false;
  if (next == K::kCR || next == K::kLF || next == K::kControl) return false;
  if (next == K::kExtend || next == K::kZwj || next == K::kSpacingMark)
    return true;
  if (last == K::kPrepend) return true;
  // Hangul jamo join in the order L, V, T, so U+1100 U+1161 U+11A8 is one cluster.
  switch (last) {
    case K::kL:
      return next == K::kL || next == K::kV || next == K::kLV ||
             next == K::kLVT;
    case K::kLV:
    case K::kV:
      return next == K::kV || next == K::kT;
    case K::kLVT:
    case K::kT:
      return next == K::kT;
    default:
      return false;
  }
}

}  // namespace

ClusterKind cluster_kind(char32_t c) {
  if (c < 0x7F) {
    if (c >= 0x20) return ClusterKind::kOther;
    if (c == '\r') return ClusterKind::kCR;
    return c == '\n' ? ClusterKind::kLF : ClusterKind::kControl;
  }
  if (c < kPlane.size()) return kPlane[c];
  const auto* end = std::end(kClusterRuns);
  const auto* it = std::upper_bound(
      std::begin(kClusterRuns), end, c,
      [](char32_t v, const ClusterRun& run) { return v < run.first; });
  if (it == std::begin(kClusterRuns)) return ClusterKind::kOther;
  --it;
  return c <= it->last ? it->kind : ClusterKind::kOther;
}

bool ClusterBreaker::starts_cluster(char32_t c) {
  return starts_cluster(cluster_kind(c));
}

bool ClusterBreaker::starts_cluster(ClusterKind kind) {
  using K = ClusterKind;
  bool joined = false;
  if (started_) {
    if (kind == K::kPictographic && zwj_after_pictograph_) {
      joined = true;  // emoji linked by a zero width joiner
    } else if (last_ == K::kRegional && kind == K::kRegional) {
      joined = odd_regional_;  // the second half of a flag
    } else {
      joined = joins(last_, kind);
    }
  }
  // Worked out before in_pictograph_ is overwritten, since the joiner itself clears that flag.
  const bool zwj_after_pictograph = kind == K::kZwj && in_pictograph_;
  in_pictograph_ =
      kind == K::kPictographic || (kind == K::kExtend && in_pictograph_);
  zwj_after_pictograph_ = zwj_after_pictograph;
  // Reads last_ before it changes. Four indicators in a row give true, false, true, false, so
  // clusters begin at the first and third.
  odd_regional_ =
      kind == K::kRegional && !(last_ == K::kRegional && odd_regional_);
  last_ = kind;
  started_ = true;
  return !joined;
}

// Leaves the state one Other character would, whatever the run's length; the run must not be
// empty, or the real last character is forgotten.
bool ClusterBreaker::plain_run() {
  const bool joined = started_ && last_ == ClusterKind::kPrepend;
  started_ = true;
  last_ = ClusterKind::kOther;
  in_pictograph_ = false;
  zwj_after_pictograph_ = false;
  odd_regional_ = false;
  return joined;
}

}  // namespace vellix
