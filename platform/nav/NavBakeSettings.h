#pragma once

#include <string>

namespace platform {

/// How the walkable cells are cut into regions before they become polygons. Watershed gives the
/// best-shaped polygons and costs a distance field; monotone is the fastest and makes long thin
/// polygons; layers sits in between and is always baked in tiles (on one large tile Recast's
/// layer partition takes seconds).
enum class NavRegionKind : int { Watershed = 0, Monotone = 1, Layers = 2 };

/// What the bake of a navigation mesh is told, in world units (metres, degrees). A plain value so
/// the baker and the cache key do not depend on the scene's component.
struct NavBakeSettings {
    /// How far (in cells) the walkable area can be eroded for the agent's radius.
    static constexpr int kMaxRadiusCells = 127;
    /// How many cells one column holds from the lowest to the highest static geometry.
    static constexpr int kMaxHeightCells = 8191;
    /// How far (in cells) a simplified border may stray.
    static constexpr int kMaxEdgeErrorCells = 100;

    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    NavRegionKind regions = NavRegionKind::Watershed;
    /// Width of a square tile in cells; 0 bakes the scene as one tile (but Layers regions and
    /// scenes over 2048 cells across are cut into tiles all the same).
    int tileSize = 128;
    /// Islands smaller than this (square metres) are dropped.
    float minRegionArea = 2.0f;
    /// Regions smaller than this (square metres) are merged into a neighbour where they can be.
    float mergeRegionArea = 20.0f;
    /// Longest polygon edge along a wall (metres; 0: no limit).
    float edgeMaxLength = 12.0f;
    /// How far a simplified border may stray from the cells' outline (metres).
    float edgeMaxError = 0.4f;
    /// Spacing of the height samples along and inside polygons (metres). Below 0.9 cells
    /// (0 included) there are none: the polygons' own corners give the heights. A bake spaces
    /// them wider where a polygon is so large that they would run into the millions.
    float detailSampleDistance = 1.8f;
    /// How far the detail surface may stray from the cells' heights (metres).
    float detailSampleMaxError = 0.2f;

    /// Whether every value can be baked with, alone and against the others (the agent's size
    /// in cells); otherwise `error` names the first bad field.
    bool validate(std::string& error) const;
};

}  // namespace platform
