// Graphics_Batch: vertices collected above the device.
//
// Quads, triangles, lines and points with the same texture and render state go to the device in one call:
// the batch holds one run of one kind of list and one texture, and a draw of another kind or texture sends
// the run first. Strips and fans are turned into lists as they arrive, so consecutive shapes of any form
// join one run. Invariant: the batch only ever holds vertices drawn under the device's current state, so
// every change of state, texture, viewport, transform or target, and every read-back or presentation, calls
// GR_Batch_Flush first.
#pragma once

#include "platform/Device.h"

// Appends one quad (top-left, top-right, bottom-right, bottom-left).
void GR_Batch_Quad(platform::TextureHandle tex, const platform::RTexVertex v[4]);
// Appends one primitive of `count` vertices. Incomplete trailing primitives (the odd vertex of a line list,
// the last one or two of a triangle list) are dropped; a strip or fan too short for one segment adds nothing.
void GR_Batch_Primitive(platform::TextureHandle tex, platform::EPrimitive kind, const platform::RTexVertex* v,
                        int count);
// Sends the collected vertices to the device.
void GR_Batch_Flush();
// Drops the collected vertices (the device is going away).
void GR_Batch_Discard();
// Device draw calls made by flushes since the last reset (benchmarks and tests).
int GR_Batch_Draw_Calls();
void GR_Batch_Reset_Draw_Calls();
