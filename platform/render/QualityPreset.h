#pragma once

#include <array>

namespace platform {

/// One step of how much the renderer draws, from the cheapest (a small phone) to the richest.
/// The player picks one in the settings, or the game picks the highest one this machine holds
/// at the target frame rate (QualityChooser); the choice is kept in QualitySettings.
struct QualityPreset {
    const char* name;
    /// The 3D view's resolution as a share of the window's, per side; the interface is always
    /// drawn at the window's own.
    float renderScale;
    /// The sun's shadow map size at most; 0: no shadows.
    int shadowResolution;
    /// Objects farther than this (metres) are not drawn; 0: as far as the camera sees.
    float drawDistance;
    /// The share of the effects' particles drawn; the effects still simulate all of them.
    float effectDensity;
    /// Cameras that draw into a texture (the minimap) draw every this many frames.
    int targetInterval;
    /// Shadow edges smoothed (four depth tests a pixel) rather than hard (one).
    bool softShadows;
    /// Pictures blended between mip levels (GpuResources::setTrilinear).
    bool trilinear;
    /// A scaled 3D view stretched smoothly over the window, or in sharp blocks.
    bool smoothUpscale;

    static constexpr int kCount = 4;
    /// What a game draws with until a choice is made.
    static constexpr int kDefault = 1;

    /// Every preset, the cheapest first: Low, Medium, High, Ultra.
    static const std::array<QualityPreset, kCount>& all();
    /// The preset at `index`, clamped into range.
    static const QualityPreset& at(int index);
};

}  // namespace platform
