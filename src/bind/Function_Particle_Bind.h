// Function_Particle_Bind: the particle type, system, sub-object and effect
// functions (resources block, after the rooms).
#pragma once

void RegisterParticleFunctions();
