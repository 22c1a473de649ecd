// Constant_Main: named constants (built-in, extension and the game's own) and the
// lookup of an identifier as a constant or resource name.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Code_Value.h"

void AddConstant(std::string_view name, const RValue& value);
void AddRealConstant(std::string_view name, double value);
bool DefineUserConstant(std::string_view name, std::string_view valueText);
// The game's constants in stored order; stops at the first failure.
bool DefineUserConstants(const std::vector<std::pair<std::string, std::string>>& constants);
bool FindConstant(std::string_view name, RValue& value);
// Drops every constant, then adds the built-in ones.
void RegisterBuiltinConstants();
int ConstantCount();

// Resource names (objects, sprites ... scripts, rooms, triggers): the loader
// installs a lookup covering every kind in that order. Without one, only script
// names are found.
using TResourceLookup = bool (*)(std::string_view name, double& index);
void SetResourceLookup(TResourceLookup f);
