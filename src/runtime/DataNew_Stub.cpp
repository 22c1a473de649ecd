// Stand-in for the loader until it lands: reads the settings block and nothing else.
#include "runtime/DataNew_Main.h"
#include "runtime/Support_Stream.h"

bool LoadSettings(CStream& stream) {
    if (stream.ReadInteger() < 800) return false;
    stream.ReadStreamC();
    return true;
}
bool LoadSections(CStream&) { return true; }
bool Prepare() { return true; }
void PrintGameInfo(std::ostream&) {}
