// Where one cluster of characters ends and the next begins: the extended
// grapheme clusters a reader takes for one letter (a base and its marks, a
// Hangul syllable from its jamo, an emoji with its modifiers or linked by
// zero width joiners, a flag's two regional indicators). A cluster is the
// unit of the grid's cells, of wrapping, of sheet cuts and of the choice
// of font. The kinds come from Unicode's own data through
// tools/make_grapheme_breaks.py.
#pragma once

#include <cstdint>

namespace vellix {

/// What a character is to the rules that join clusters.
enum class ClusterKind : uint8_t {
  kOther,
  kCR,
  kLF,
  kControl,
  kExtend,
  kZwj,
  kRegional,
  kPrepend,
  kSpacingMark,
  kL,
  kV,
  kT,
  kLV,
  kLVT,
  kPictographic,  ///< Other, and Extended_Pictographic
};

/// Consecutive characters of one kind, for the generated table.
struct ClusterRun {
  char32_t first;
  char32_t last;
  ClusterKind kind;
};

/// The kind of `c`.
ClusterKind cluster_kind(char32_t c);

/// Follows a text character by character and says where each cluster
/// begins.
class ClusterBreaker {
 public:
  /// True when `c` begins a new cluster: always for the first character,
  /// and after reset().
  bool starts_cluster(char32_t c);
  /// As starts_cluster(), for a character whose kind is known.
  bool starts_cluster(ClusterKind kind);
  /// Takes note of a run of printable ASCII without looking at each
  /// character (all are Other, so only the first might join what came
  /// before); returns whether its first character joins the cluster
  /// before it (after a prepended mark).
  bool plain_run();
  /// True when what came last may be joined by more than a mark: an emoji
  /// (by a zero width joiner and another), a joiner after one, the first
  /// half of a flag, a Hangul jamo that a vowel or final may follow.
  bool may_go_on() const {
    return in_pictograph_ || zwj_after_pictograph_ ||
           (last_ == ClusterKind::kRegional && odd_regional_) ||
           last_ == ClusterKind::kL || last_ == ClusterKind::kV ||
           last_ == ClusterKind::kLV;
  }
  /// Forgets what came before: the next character begins a cluster.
  void reset() { *this = ClusterBreaker(); }

 private:
  bool started_ = false;
  ClusterKind last_ = ClusterKind::kOther;
  // The last characters are a pictograph and its extenders.
  bool in_pictograph_ = false;
  // The last is a joiner after a pictograph and its extenders.
  bool zwj_after_pictograph_ = false;
  // Regional indicators in a row, odd: the next one completes a flag.
  bool odd_regional_ = false;
};

}  // namespace vellix
