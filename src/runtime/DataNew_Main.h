// DataNew_Main: the loader sequence (placeholder declarations until the loader lands).
#pragma once

#include <ostream>

class CStream;

bool LoadSettings(CStream& stream);
bool LoadSections(CStream& stream);
bool Prepare();
void PrintGameInfo(std::ostream& out);
