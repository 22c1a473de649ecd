// IO_Record
//
// [SECTION] Event lines
// [SECTION] Replay
// [SECTION] Recorder
#include "runtime/IO_Record.h"

#include <charconv>
#include <sstream>

namespace {
// Load compares this with the whole line text, so spaces before or after it make the file fail;
// blank lines and "#" lines may still come before it.
constexpr const char* kHeader = "zandor-input 1";
// The longest line Load accepts, not counting its line end; Load's buffer is one byte larger so
// that getline can report a longer line by failing before the end of the file.
constexpr size_t kMaxLine = 4096;

//---- [SECTION] Event lines -------------------------------------------------------------

struct RWord {
    const char* word;
    EIOEvent kind;
    // args is how many numbers follow the word, and lo and hi bound each of them, so both mouse
    // coordinates share one range.
    int args;  // numbers after the word
    int64_t lo, hi;
};
// The plain event lines: the word and the range of every number after it.
constexpr RWord kWords[] = {
    {"down", EIOEvent::KeyDown, 1, 0, 255},   {"up", EIOEvent::KeyUp, 1, 0, 255},
    {"char", EIOEvent::Char, 1, 0, 65535},    {"press", EIOEvent::ButtonDown, 1, 1, 3},
    {"release", EIOEvent::ButtonUp, 1, 1, 3}, {"focus", EIOEvent::Focus, 1, 0, 1},
    {"numlock", EIOEvent::NumLock, 1, 0, 1},  {"close", EIOEvent::Close, 0, 0, 0},
    {"quit", EIOEvent::Quit, 0, 0, 0},        {"mouse", EIOEvent::Mouse, 2, -1000000, 1000000},
};

// Splits off the next word (separated by spaces or tabs).
std::string_view NextWord(std::string_view& s) {
    // When only blanks remain, `s` becomes empty and the word is empty; callers treat an empty
    // word as the end of the line. Example: with s = "  up 65" the word is "up" and s becomes "
    // 65".
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) {
        s = {};
        return {};
    }
    s.remove_prefix(b);
    size_t e = s.find_first_of(" \t");
    std::string_view w = s.substr(0, e);
    // e is npos when the word runs to the end of the view, and then the whole rest is removed.
    s.remove_prefix(e == std::string_view::npos ? s.size() : e);
    return w;
}

// Accepts only a complete decimal integer: from_chars takes a leading '-' but no '+', and the end
// check rejects trailing characters as in "12x". Example: "300" with the range 0 .. 255 parses but
// fails with "300 is outside 0 .. 255".
bool Number(std::string_view w, int64_t lo, int64_t hi, int64_t& v, std::string& why) {
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (w.empty() || ec != std::errc() || p != w.data() + w.size()) {
        why = "'" + std::string(w) + "' is not a whole number";
        return false;
    }
    if (v < lo || v > hi) {
        why = std::to_string(v) + " is outside " + std::to_string(lo) + " .. " + std::to_string(hi);
        return false;
    }
    return true;
}

// `rest` is taken by value, so looking for one more word consumes nothing from the caller's view.
bool NoMore(std::string_view rest, std::string& why) {
    if (!NextWord(rest).empty()) {
        why = "too many values";
        return false;
    }
    return true;
}

// Writes "joy J none" for an absent stick; otherwise axes, buttons, the POV flag as 0 or 1, each
// position, the hat, the button mask and the name if it is not empty. ParseJoystick reads the
// numbers in this same order.
std::string FormatJoystick(const RIOEvent& e) {
    std::string s = "joy " + std::to_string(e.a);
    const platform::RJoystickReading& j = e.joy;
    if (!j.present) return s + " none";
    s += " " + std::to_string(j.axes) + " " + std::to_string(j.buttons) + " " + (j.hasPov ? "1" : "0");
    for (uint32_t p : j.pos) s += " " + std::to_string(p);
    s += " " + std::to_string(j.pov) + " " + std::to_string(j.buttonMask);
    if (!j.name.empty()) s += " " + j.name;
    return s;
}

// e.joy is reset first, so a "none" line leaves present false. Otherwise eleven numbers follow,
// each with 0 as its lower bound and its own upper bound, and a missing one fails with the count
// message.
bool ParseJoystick(std::string_view rest, RIOEvent& e, std::string& why) {
    e.kind = EIOEvent::Joystick;
    int64_t v = 0;
    if (!Number(NextWord(rest), 1, 2, v, why)) return false;
    e.a = int32_t(v);
    e.joy = {};
    std::string_view w = NextWord(rest);
    if (w == "none") return NoMore(rest, why);
    e.joy.present = true;
    struct RField {
        int64_t hi;
        int64_t* out;
    };
    // pov is the 0 or 1 flag (upper bound 1), while hat is the POV reading itself.
    int64_t axes = 0, buttons = 0, pov = 0, pos[6] = {}, hat = 0, mask = 0;
    const RField fields[] = {{6, &axes},       {32, &buttons},   {1, &pov},          {65535, &pos[0]},
                             {65535, &pos[1]}, {65535, &pos[2]}, {65535, &pos[3]},   {65535, &pos[4]},
                             {65535, &pos[5]}, {65535, &hat},    {4294967295, &mask}};
    for (const RField& f : fields) {
        if (w.empty()) {
            why = "a joystick line needs 11 numbers and a name (or 'none')";
            return false;
        }
        if (!Number(w, 0, f.hi, *f.out, why)) return false;
        // After the last field this reads one word ahead: the start of the name, or empty when the
        // line has no name.
        w = NextWord(rest);
    }
    e.joy.axes = int32_t(axes);
    e.joy.buttons = int32_t(buttons);
    e.joy.hasPov = pov != 0;
    for (int i = 0; i < 6; ++i) e.joy.pos[i] = uint32_t(pos[i]);
    e.joy.pov = uint32_t(hat);
    e.joy.buttonMask = uint32_t(mask);
    // The name is the rest of the line, from the word just read.
    if (!w.empty()) e.joy.name = std::string(w.data(), size_t(rest.data() + rest.size() - w.data()));
    return true;
}
}  // namespace

// Wheel and joystick events have forms outside kWords. Every other kind writes its word and as
// many of a and b as the table gives, so Mouse with a = 10 and b = -4 becomes "mouse 10 -4". A
// value that matches no entry gives "#", which Load reads back as a comment line.
std::string IO_FormatEvent(const RIOEvent& e) {
    switch (e.kind) {
        case EIOEvent::WheelUp:
            return "wheel up";
        case EIOEvent::WheelDown:
            return "wheel down";
        case EIOEvent::Joystick:
            return FormatJoystick(e);
        default:
            break;
    }
    for (const RWord& w : kWords) {
        if (w.kind != e.kind) continue;
        std::string s = w.word;
        // Close and Quit list no numbers, so only their word is written.
        if (w.args >= 1) s += " " + std::to_string(e.a);
        if (w.args >= 2) s += " " + std::to_string(e.b);
        return s;
    }
    return "#";
}

bool IO_ParseEvent(std::string_view line, RIOEvent& e, std::string& why) {
    std::string_view rest = line;
    const std::string_view word = NextWord(rest);
    // Resetting e means a failed parse leaves no earlier values behind, and any number a word does
    // not take stays 0.
    e = RIOEvent();
    // Wheel events are matched before the table because "up" as the first word already means a key
    // release.
    if (word == "wheel") {
        const std::string_view dir = NextWord(rest);
        if (dir != "up" && dir != "down") {
            why = "'wheel' needs 'up' or 'down'";
            return false;
        }
        e.kind = dir == "up" ? EIOEvent::WheelUp : EIOEvent::WheelDown;
        return NoMore(rest, why);
    }
    if (word == "joy") return ParseJoystick(rest, e, why);
    for (const RWord& w : kWords) {
        if (word != w.word) continue;
        e.kind = w.kind;
        // The k-th number goes to a and then to b; no table entry lists more than two.
        int32_t* out[2] = {&e.a, &e.b};
        for (int k = 0; k < w.args; ++k) {
            const std::string_view n = NextWord(rest);
            if (n.empty()) {
                why = "'" + std::string(word) + "' needs " + std::to_string(w.args) +
                      (w.args == 1 ? " number" : " numbers");
                return false;
            }
            int64_t v = 0;
            if (!Number(n, w.lo, w.hi, v, why)) return false;
            *out[k] = int32_t(v);
        }
        return NoMore(rest, why);
    }
    why = "unknown word '" + std::string(word) + "'";
    return false;
}

//---- [SECTION] Replay -------------------------------------------------------------------

bool CInputReplay::Load(std::istream& in, const std::string& name, std::string& error) {
    // All three members are reset, so a second Load starts over. On any failure the lambda empties
    // the batches and the seeds again, which keeps a half-read file from being replayed.
    m_batches.clear();
    m_next = 0;
    m_seeds.clear();
    std::string line(kMaxLine + 1, '\0');
    bool header = false;
    // step starts at -1 so that the first step line may be 0. sync is the last sync number in the
    // current step and goes back to 0 with each step line.
    int64_t step = -1, sync = 0;
    for (int number = 1;; ++number) {
        auto fail = [&](const std::string& why) {
            error = name + ":" + std::to_string(number) + ": " + why;
            m_batches.clear();
            m_seeds.clear();
            return false;
        };
        in.getline(line.data(), std::streamsize(line.size()));
        if (in.fail() && !in.eof())
            return fail("line too long (more than " + std::to_string(kMaxLine) + " bytes)");
        const size_t got = size_t(in.gcount());
        // A file that ends with a newline gives one more empty read at the end of the file, and
        // that ends the loop.
        if (got == 0 && in.eof()) break;
        // gcount counts the newline that getline extracts but does not store, so one byte is
        // dropped, except on a last line that ended at the end of the file without a newline.
        std::string_view text(line.data(), got > 0 && !in.eof() ? got - 1 : got);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        std::string_view rest = text;
        const std::string_view word = NextWord(rest);
        // Taken before the line is handled, so a final line with no newline is still processed and
        // then ends the loop.
        const bool last = in.eof();
        if (word.empty() || word[0] == '#') {
            if (last) break;
            continue;
        }
        std::string why;
        int64_t v = 0;
        if (!header) {
            if (text != kHeader)
                return fail(std::string("not an input recording (the first line must be \"") + kHeader +
                            "\")");
            header = true;
        } else if (word == "step") {
            if (!Number(NextWord(rest), 0, INT64_MAX / 2, v, why) || !NoMore(rest, why)) return fail(why);
            // Steps must strictly increase: "step 3" after "step 3" fails.
            if (v <= step)
                return fail("step " + std::to_string(v) + " does not come after step " +
                            std::to_string(step));
            step = v;
            sync = 0;
            // Each step line opens a batch with sync 0 (the poll's batch) even when no event
            // follows; NextSyncInStep passes over such empty batches.
            m_batches.push_back({step, 0, {}});
        } else if (word == "sync") {
            if (step < 0) return fail("'sync' before the first 'step' line");
            if (!Number(NextWord(rest), 1, INT32_MAX, v, why) || !NoMore(rest, why)) return fail(why);
            if (v <= sync)
                return fail("sync " + std::to_string(v) + " does not come after sync " +
                            std::to_string(sync));
            sync = v;
            m_batches.push_back({step, sync, {}});
        } else if (word == "seed") {
            if (!Number(NextWord(rest), 0, 4294967295, v, why) || !NoMore(rest, why)) return fail(why);
            // Seeds form one queue apart from the batches, handed out by NextSeed in file order
            // wherever they appear among the step lines.
            m_seeds.push_back(uint32_t(v));
        } else {
            RIOEvent e;
            // The event is parsed before the step check, so a malformed event before any step
            // reports its parse error.
            if (!IO_ParseEvent(text, e, why)) return fail(why);
            if (step < 0) return fail("an event before the first 'step' line");
            // An event joins the batch of the latest step or sync line.
            m_batches.back().events.push_back(e);
        }
        if (last) break;
    }
    // An empty file, or one with only blank and comment lines, ends up here.
    if (!header) {
        error = name + ":1: not an input recording (the file is empty)";
        return false;
    }
    return true;
}

bool CInputReplay::LoadFromFile(const std::string& path, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot open the input recording";
        return false;
    }
    return Load(f, path, error);
}

// Relies on the increasing (step, sync) order that Load enforces and stops at the first later
// batch; m_next keeps that place, so each batch is taken once. Example: with batches (0,0), (3,0)
// and (3,2), TakeUpTo(3, 1) appends the first two and leaves (3,2).
void CInputReplay::TakeUpTo(int64_t step, int32_t sync, std::vector<RIOEvent>& out) {
    for (; m_next < m_batches.size(); ++m_next) {
        const RBatch& b = m_batches[m_next];
        if (b.step > step || (b.step == step && b.sync > sync)) return;
        out.insert(out.end(), b.events.begin(), b.events.end());
    }
}

// Leaves m_next alone, stops at the first batch of another step and passes over empty batches.
// Example: with an empty (3,0) and an untaken (3,2) that holds events, NextSyncInStep(3) returns
// 2.
int64_t CInputReplay::NextSyncInStep(int64_t step) const {
    for (size_t k = m_next; k < m_batches.size(); ++k) {
        if (m_batches[k].step != step) return -1;
        if (!m_batches[k].events.empty()) return m_batches[k].sync;
    }
    return -1;
}

bool CInputReplay::NextSeed(uint32_t& seed) {
    if (m_seeds.empty()) return false;
    seed = m_seeds.front();
    m_seeds.pop_front();
    return true;
}

//---- [SECTION] Recorder -----------------------------------------------------------------

bool CInputRecorder::Open(const std::string& path, std::string& error) {
    // trunc replaces an existing recording, and Attach writes the header straight away.
    m_file.open(path, std::ios::binary | std::ios::trunc);
    if (!m_file) {
        error = path + ": cannot write the input recording";
        return false;
    }
    Attach(&m_file);
    return true;
}

void CInputRecorder::Attach(std::ostream* out) {
    m_out = out;
    // -1 makes the first Batch write a step line, even for step 0.
    m_step = -1;
    Line(kHeader);
}

void CInputRecorder::Line(const std::string& s) {
    // With no stream nothing is written, so calls made before Open or after Close do nothing.
    if (m_out) *m_out << s << '\n';
}

void CInputRecorder::Seed(uint32_t seed) {
    Line("seed " + std::to_string(seed));
    if (m_out) m_out->flush();
}

// An empty batch writes nothing, so only sync points with input appear. A step line is written
// only when the step differs from the last one written. Sync 0 (the poll) writes no sync line
// because Load files events that follow a step line under sync 0. Example: Batch(5, 2, ...) in a
// new step writes "step 5", "sync 2" and the events, which Load reads as an empty (5,0) batch
// followed by (5,2).
void CInputRecorder::Batch(int64_t step, int32_t sync, const std::vector<RIOEvent>& events) {
    if (events.empty() || !m_out) return;
    if (step != m_step) Line("step " + std::to_string(step));
    m_step = step;
    if (sync > 0) Line("sync " + std::to_string(sync));
    for (const RIOEvent& e : events) Line(IO_FormatEvent(e));
    // Each batch reaches the file at once: a session that crashes keeps its input.
    m_out->flush();
}

void CInputRecorder::Close() {
    // Flushed before the pointer is dropped; the file is closed only if Open opened it, so a
    // stream given to Attach stays open.
    if (m_out) m_out->flush();
    m_out = nullptr;
    if (m_file.is_open()) m_file.close();
}
