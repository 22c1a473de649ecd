// IO_Record: input recordings, the text files behind --record and --replay.
//
// The format (docs/replay-format.md): a first line "zandor-input 1", then
// headings and event lines, one per line; "#" starts a comment line.
//
//     step N        the events below reach the poll of step N (0: before the first step)
//     sync K        ... the K-th sync point (K >= 1) after that poll, in the same step
//     seed S        the next seed the game draws from the clock
//     down V / up V, char C, press B / release B, wheel up / wheel down,
//     mouse X Y, focus 0|1, numlock 0|1, close, quit,
//     joy J none / joy J AXES BUTTONS POV X Y Z R U V HAT MASK NAME
//
// Headings only go forward. Only sync points where something changed appear.
#pragma once

#include <cstdint>
#include <deque>
#include <fstream>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/IO_Main.h"

// One event as a line of the file, and back (false with the reason).
std::string IO_FormatEvent(const RIOEvent& e);
bool IO_ParseEvent(std::string_view line, RIOEvent& e, std::string& why);

class CInputReplay {
  public:
    // Reads a whole recording; false with "name:line: reason".
    bool Load(std::istream& in, const std::string& name, std::string& error);
    bool LoadFromFile(const std::string& path, std::string& error);
    // Appends to `out` the events of every batch up to sync point (step, sync)
    // not yet taken.
    void TakeUpTo(int64_t step, int32_t sync, std::vector<RIOEvent>& out);
    // The sync number of the next batch of `step` not yet taken; -1 when
    // nothing more comes in that step.
    int64_t NextSyncInStep(int64_t step) const;
    // The next recorded seed (false when none is left).
    bool NextSeed(uint32_t& seed);

  private:
    struct RBatch {
        int64_t step = 0, sync = 0;
        std::vector<RIOEvent> events;
    };
    std::vector<RBatch> m_batches;
    size_t m_next = 0;
    std::deque<uint32_t> m_seeds;
};

class CInputRecorder {
  public:
    bool Open(const std::string& path, std::string& error);
    // Writes to a stream instead (tests).
    void Attach(std::ostream* out);
    void Seed(uint32_t seed);
    void Batch(int64_t step, int32_t sync, const std::vector<RIOEvent>& events);
    void Close();

  private:
    void Line(const std::string& s);
    std::ofstream m_file;
    std::ostream* m_out = nullptr;
    int64_t m_step = -1;
};
