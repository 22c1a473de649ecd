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
};

struct RArguments {
    std::vector<std::unique_ptr<RFrame>> frames;
    int top = 0;                // frames in use beyond frame 0
    RFrame* current = nullptr;  // the frame g_ArgumentSlots points into, for the marks
    int32_t count = 0;
    int32_t script = -1;                 // index of the running script, or kNamedRun
    const std::string* named = nullptr;  // the running function's name for kNamedRun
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

// Makes the frame last acquired (holding `count` arguments) current, with the
// running script `script` (or kNamedRun and `named`), for the lifetime of this
// object; then restores the caller's and releases the frame.
class RFrameRun {
  public:
    RFrameRun(int count, int32_t script, const std::string* named) : m_a(Arguments()) {
        RFrame* frame = m_a.frames[m_a.top].get();
        for (int i = count; i < frame->dirty; ++i) frame->slots[i].Reset();
        frame->dirty = count;
        m_slots = std::exchange(g_ArgumentSlots, frame->slots);
        m_frame = std::exchange(m_a.current, frame);
        m_count = std::exchange(m_a.count, count);
        m_script = std::exchange(m_a.script, script);
        m_named = std::exchange(m_a.named, named);
    }
    ~RFrameRun() {
        g_ArgumentSlots = m_slots;
        m_a.current = m_frame;
        m_a.count = m_count;
        m_a.script = m_script;
        m_a.named = m_named;
        --m_a.top;
    }
    RFrameRun(const RFrameRun&) = delete;
    RFrameRun& operator=(const RFrameRun&) = delete;

  private:
    RArguments& m_a;
    RValue* m_slots;
    RFrame* m_frame;
    int32_t m_count;
    int32_t m_script;
    const std::string* m_named;
};

// "Illegal argument count ..." (as the code error text) when the check is on and
// the count does not fit script `index`'s code; true when it fits.
bool CheckScriptArguments(const CCode& code, int32_t index, int count);
