// Graphics_Batch: textured quads collected above the device.
//
// Quads with the same texture and render state go to the device in one call.
// Invariant: the batch only ever holds quads drawn under the device's current
// state, so every change of state, texture, viewport, transform or target, and
// every read-back or presentation, calls GR_Batch_Flush first.
#pragma once

#include "platform/Device.h"

// Appends one quad (top-left, top-right, bottom-right, bottom-left).
void GR_Batch_Quad(platform::TextureHandle tex, const platform::RTexVertex v[4]);
// Sends the collected quads to the device.
void GR_Batch_Flush();
// Drops the collected quads (the device is going away).
void GR_Batch_Discard();
