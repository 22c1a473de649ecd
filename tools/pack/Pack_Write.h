// Pack_Write: a project folder turned into a game data container.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Pack_Project.h"

class CStream;

// Reads and checks the project, then appends the container to `out` (which may
// already hold a runner). `rng` drives every random choice of the scrambling:
// the same state gives the same bytes. False (with the problems) when the project
// has problems; nothing is written then. With a `runner`, the project's code files
// are compiled by it first (Pack_Check).
bool PackProject(const std::string& dir, CStream& out, uint64_t& rng, std::vector<RPackProblem>& problems,
                 const std::string& runner = "");
