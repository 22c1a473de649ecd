// Function_Planning_Bind: motion planning, the steppers and the planning grids.
#pragma once

void RegisterPlanningFunctions();
