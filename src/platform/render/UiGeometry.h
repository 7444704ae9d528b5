#pragma once
// The user-interface canvases as overlay triangles: images (a plain or round sprite, tinted,
// filled in part horizontally, vertically or radially) and text labels (aligned in their
// rectangle, shrunk to fit when asked), in the canvases' drawing order, following their objects'
// scale and rotation. Overlay pixels count from the top-left corner, y down.

#include "platform/Math.h"

class FontAtlas;
class SpriteBatch;

void AddUserInterface(SpriteBatch& batch, const FontAtlas& font, Vec2 screenSize);
