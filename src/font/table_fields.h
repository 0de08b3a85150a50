// Where the fields this program reads and writes lie in a font's fixed
// tables, in bytes from the start of each table.
#pragma once

#include <cstddef>

namespace vellix::field {

constexpr size_t kHeadCheckSumAdjustment = 8;
constexpr size_t kHeadMagicNumber = 12;
constexpr size_t kHeadUnitsPerEm = 18;
constexpr size_t kHeadXMin = 36;  // then yMin, xMax, yMax
constexpr size_t kHeadIndexToLocFormat = 50;
constexpr size_t kHeadSize = 54;

constexpr size_t kHheaAscender = 4;
constexpr size_t kHheaDescender = 6;
constexpr size_t kHheaNumberOfHMetrics = 34;
constexpr size_t kHheaSize = 36;

constexpr size_t kMaxpNumGlyphs = 4;
constexpr size_t kMaxpSize = 6;  // through numGlyphs

constexpr size_t kOs2Version = 0;
constexpr size_t kOs2WeightClass = 4;
constexpr size_t kOs2FsType = 8;
constexpr size_t kOs2Size = 10;       // through fsType
constexpr size_t kOs2CapHeight = 88;  // from version 2

constexpr size_t kPostItalicAngle = 4;
constexpr size_t kPostIsFixedPitch = 12;
constexpr size_t kPostSize = 16;  // through isFixedPitch

}  // namespace vellix::field
