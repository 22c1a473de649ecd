// Particle_Action: the particle system, 16 type slots and 16 emitter slots that
// the particle actions share. Slots outside 0 .. 15 are ignored; the system is
// made on first use.
#pragma once

#include <cstdint>

constexpr int kActionPartSlots = 16;

void ActionPartSystCreate(int32_t depth);
void ActionPartSystDestroy();
void ActionPartSystClear();
void ActionPartTypeCreateOld(int32_t slot, int32_t shape, double size_min, double size_max, int32_t color1,
                             int32_t color2);
void ActionPartTypeCreate(int32_t slot, int32_t shape, int32_t sprite, double size_min, double size_max,
                          double size_incr);
// mode 0: changing from color1 to color2 over the life; otherwise a random mix of the two.
void ActionPartTypeColor(int32_t slot, int32_t mode, int32_t color1, int32_t color2, double alpha_start,
                         double alpha_end);
void ActionPartTypeLife(int32_t slot, int32_t life_min, int32_t life_max);
void ActionPartTypeSpeed(int32_t slot, double speed_min, double speed_max, double dir_min, double dir_max,
                         double decrease);
void ActionPartTypeGravity(int32_t slot, double amount, double dir);
// Step and death particles: type slots with their numbers.
void ActionPartTypeSecondary(int32_t slot, int32_t step_slot, int32_t step_number, int32_t death_slot,
                             int32_t death_number);
void ActionPartEmitCreate(int32_t slot, int32_t shape, double xmin, double xmax, double ymin, double ymax);
void ActionPartEmitDestroy(int32_t slot);
void ActionPartEmitBurst(int32_t slot, int32_t type_slot, int64_t number);
void ActionPartEmitStream(int32_t slot, int32_t type_slot, int32_t number);
// The system id (-1 while none) and the type and emitter of a slot (-1 when empty).
int32_t ActionPartSystem();
int32_t ActionPartType(int32_t slot);
int32_t ActionPartEmitter(int32_t slot);
void ActionPartReset();
