#pragma once

#include "platform/core/Color.h"

namespace hs {

class PaintModeHandler;

// The room scene's paint mode: the paint interface under the gameplay
// panel's paint panel (the handler, the brush and its pointers, the size
// slider, the palette and its preview, the eyedropper button, the paint
// and close buttons), the brush indicator, the scene colour picker, the
// painting manager, and colours on the lobby's scenery to pick from.
struct PaintInterfaceScene {
    static constexpr const char* PaintButtonName = "Btn_Paint";
    static constexpr const char* CloseButtonName = "Btn_ClosePaint";
    static constexpr const char* EyeDropperButtonName = "EyeDropper";
    static constexpr float BrushRadius = 0.05f;
    static constexpr float MinBrushSize = 0.5f;
    static constexpr float MaxBrushSize = 7.0f;
    // The lobby floor's tiles, in rows from the south-west corner.
    static constexpr int FloorTiles = 4;
    static Color FloorTile(int x, int z);

    // After the gameplay panel is built; returns the handler.
    static PaintModeHandler* Build();
    // Materials on the lobby's walls and floor, after the lobby geometry.
    static void BuildLobbyColours();
};

}  // namespace hs
