/*
 * Checks bake settings before any work is done with them and words the complaint about the first
 * bad one. Each field is first held to its own range, then lengths are measured in cells against
 * the limits in the header. The checks form one && chain, so the first failure ends it and its
 * message is the one the caller gets.
 */
#include "platform/nav/NavBakeSettings.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

namespace platform {
namespace {

std::string shown(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Hands `ok` straight back so that calls can be chained, and writes `error` only on failure. A
// cellSize of 0 reads: "cellSize" must be between 0.01 and 10 metres, got 0.
bool check(bool ok, const char* field, const char* want, float value, std::string& error) {
    if (!ok) {
        error = std::string("\"") + field + "\" must be " + want + ", got " + shown(value);
    }
    return ok;
}

// A length measured in cells of `cell` metres must stay within `most` cells.
bool cells(float length, float cell, int most, const char* field, const char* cellField,
           const char* why, std::string& error) {
    // In floats, as the baker divides.
    const double n = std::ceil(length / cell);
    // Part of a cell counts as a whole one, and exactly `most` cells still pass: a radius of 0.4 m
    // at 0.3 m cells is 2 cells, while 40 m at 0.25 m is 160 and fails against 127. The count
    // stays a double because edgeMaxError has no upper bound of its own and its count may not fit
    // an int.
    if (n <= double(most)) {
        return true;
    }
    // Room enough for the largest finite float, which prints as 39 digits.
    char count[64];
    std::snprintf(count, sizeof(count), "%.0f", n);
    error = std::string("\"") + field + "\" of " + shown(length) + " m is " + count + " cells of " +
            shown(cell) + " m (" + cellField + "), more than the " + std::to_string(most) + " " +
            why;
    return false;
}

}  // namespace

// The order matters: cellSize and cellHeight are known to be finite and at least 0.01 by the time
// the calls to cells divide by them. Both kinds of check are needed, since an agentHeight of 100
// and a cellHeight of 0.01 are each in range but together make about 10000 cells, over the 8191 a
// column holds. On success `error` is left as it was.
bool NavBakeSettings::validate(std::string& error) const {
    // NaN would fail the comparisons anyway, but infinity passes a bare "at least 0", which is all
    // that the areas, edge lengths and detail distances are otherwise held to.
    auto finite = [](float v) { return std::isfinite(v); };
    // Bounds keep one cell column's height count and the grid within what Recast can index.
    return check(finite(cellSize) && cellSize >= 0.01f && cellSize <= 10.0f, "cellSize",
                 "between 0.01 and 10 metres", cellSize, error) &&
           check(finite(cellHeight) && cellHeight >= 0.01f && cellHeight <= 10.0f, "cellHeight",
                 "between 0.01 and 10 metres", cellHeight, error) &&
           check(finite(agentRadius) && agentRadius >= 0 && agentRadius <= 50, "agentRadius",
                 "between 0 and 50 metres", agentRadius, error) &&
           check(finite(agentHeight) && agentHeight > 0 && agentHeight <= 100, "agentHeight",
                 "above 0 and at most 100 metres", agentHeight, error) &&
           check(finite(agentMaxClimb) && agentMaxClimb >= 0 && agentMaxClimb <= 100,
                 "agentMaxClimb", "between 0 and 100 metres", agentMaxClimb, error) &&
           check(finite(agentMaxSlope) && agentMaxSlope >= 0 && agentMaxSlope < 90, "agentMaxSlope",
                 "at least 0 and below 90 degrees", agentMaxSlope, error) &&
           check(regions == NavRegionKind::Watershed || regions == NavRegionKind::Monotone ||
                     regions == NavRegionKind::Layers,
                 "regions", "Watershed, Monotone or Layers", float(int(regions)), error) &&
           check(tileSize == 0 || (tileSize >= 16 && tileSize <= 1024), "tileSize",
                 "0 (one tile) or between 16 and 1024 cells", float(tileSize), error) &&
           check(finite(minRegionArea) && minRegionArea >= 0, "minRegionArea",
                 "a number of square metres, at least 0", minRegionArea, error) &&
           check(finite(mergeRegionArea) && mergeRegionArea >= 0, "mergeRegionArea",
                 "a number of square metres, at least 0", mergeRegionArea, error) &&
           check(finite(edgeMaxLength) && edgeMaxLength >= 0, "edgeMaxLength", "at least 0 metres",
                 edgeMaxLength, error) &&
           check(finite(edgeMaxError) && edgeMaxError >= 0, "edgeMaxError", "at least 0 metres",
                 edgeMaxError, error) &&
           check(finite(detailSampleDistance) && detailSampleDistance >= 0, "detailSampleDistance",
                 "at least 0 metres", detailSampleDistance, error) &&
           check(finite(detailSampleMaxError) && detailSampleMaxError >= 0, "detailSampleMaxError",
                 "at least 0 metres", detailSampleMaxError, error) &&
           // Against each other: Recast erodes by a distance field of one byte, keeps a column's
           // heights in 13 bits and searches a simplified border's error as a square of cells,
           // so past these a bake would go wrong quietly or run for minutes.
           cells(agentRadius, cellSize, kMaxRadiusCells, "agentRadius", "cellSize",
                 "a bake can erode; raise cellSize or lower agentRadius", error) &&
           cells(agentHeight, cellHeight, kMaxHeightCells, "agentHeight", "cellHeight",
                 "a column of cells holds; raise cellHeight", error) &&
           cells(agentMaxClimb, cellHeight, kMaxHeightCells, "agentMaxClimb", "cellHeight",
                 "a column of cells holds; raise cellHeight", error) &&
           cells(edgeMaxError, cellSize, kMaxEdgeErrorCells, "edgeMaxError", "cellSize",
                 "a bake searches; lower edgeMaxError", error);
}

}  // namespace platform
