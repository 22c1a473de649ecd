// Code_Frame: the argument frames of script calls (internal to the script area).
//
// Frame 0 holds the slots outside any script; each script call runs on a frame of
// its own, so saving and restoring the caller's slots is just moving the
// current-frame pointer. Frames are allocated once and reused.
//
// A call must see real 0 in every slot beyond its arguments. Rather than resetting
// all sixteen slots per call, each frame knows how far it may have been written
// (`dirty`: slots at and beyond it hold real 0), and a call resets only the slots
// between its argument count and that mark. Writes beyond the arguments happen
// only through MarkArgumentSlotsWritten's callers (the argument variables'
// routines and the executor's direct argument writes), which mark the current
// frame dirty throughout; a frame given back through the public release is
// treated the same way, since its user may have written anywhere.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/Code_Function.h"

struct RFrame {
    RValue slots[MAX_ARGUMENTS];
    int dirty = 0;
    // The call running on this frame (set while it is current).
    int32_t count = 0;
    int32_t script = -1;                 // index of the running script, or kNamedRun
    const std::string* named = nullptr;  // the running function's name for kNamedRun
    RFrame* caller = nullptr;            // the frame current before this one
};

struct RArguments {
    std::vector<std::unique_ptr<RFrame>> frames;
    int top = 0;                // frames in use beyond frame 0
    RFrame* current = nullptr;  // the frame g_ArgumentSlots points into
    RArguments() {
        frames.emplace_back(new RFrame);
        current = frames[0].get();
    }
};

// `script` of a run of code that is no script (RunCodeAsFunction): the name is `named`.
constexpr int32_t kNamedRun = -2;

extern RArguments g_arguments;

inline RArguments& Arguments() {
    return g_arguments;
}

// The frame last acquired.
inline RFrame& TopFrame() {
    RArguments& a = Arguments();
    return *a.frames[a.top];
}

// Makes `frame`, the frame last acquired (holding `count` arguments), current
// with the running script `script` (or kNamedRun and `named`) for the lifetime
// of this object; then restores the caller's and releases the frame. The frame
// itself keeps what the caller had, so entering and leaving are a few stores.
class RFrameRun {
  public:
    RFrameRun(RFrame& frame, int count, int32_t script, const std::string* named) {
        RArguments& a = Arguments();
        for (int i = count; i < frame.dirty; ++i) frame.slots[i].Reset();
        frame.dirty = count;
        frame.count = count;
        frame.script = script;
        frame.named = named;
        frame.caller = a.current;
        a.current = &frame;
        g_ArgumentSlots = frame.slots;
    }
    ~RFrameRun() {
        RArguments& a = Arguments();
        a.current = a.current->caller;
        g_ArgumentSlots = a.current->slots;
        --a.top;
    }
    RFrameRun(const RFrameRun&) = delete;
    RFrameRun& operator=(const RFrameRun&) = delete;
};

// "Illegal argument count ..." (as the code error text) when the check is on and
// the count does not fit script `index`'s code; true when it fits.
bool CheckScriptArguments(const CCode& code, int32_t index, int count);
