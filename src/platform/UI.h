#pragma once
// The user-interface model: what the game changes and the renderer draws. No drawing happens
// here; the window backend reads this model (see docs/ui.md).
//
//   Canvas         a screen-space overlay and its sort order           platform/ui/Canvas.h
//   RectTransform  anchors, pivot, anchored position, size             platform/ui/RectTransform.h
//   Image, Text    graphics: sprite, colour, fill amount; text label   platform/ui/Image.h, Text.h
//   Button         click listeners, interactable                       platform/ui/Button.h
//   UIEventSystem  pointers: raycasts, press, release, click           platform/ui/EventSystem.h
//   Screen         size, dpi and safe area                             platform/ui/Screen.h
//   SendMessage    the by-name message to a scene object               platform/ui/Messages.h

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
