#pragma once
// The user-interface canvases as overlay triangles: images (a plain or round sprite, tinted,
// filled in part horizontally, vertically or radially) and text labels (aligned in their
// rectangle, shrunk to fit when asked), in the canvases' drawing order, following their objects'
// scale and rotation. Overlay pixels count from the top-left corner, y down.

#include "platform/Math.h"

#include <cstddef>

class FontAtlas;
class Graphic;
class SpriteBatch;

// Told, after each graphic is painted, which vertices of the batch it added (the render check
// reads the frame's HUD rectangles this way).
using GraphicPainted = void (*)(const Graphic& graphic, size_t firstVertex, size_t endVertex,
                                void* context);

void AddUserInterface(SpriteBatch& batch, const FontAtlas& font, Vec2 screenSize,
                      GraphicPainted painted = nullptr, void* context = nullptr);
