// Function_DS_Bind: registers the data-structure built-ins (ds_...).
#pragma once

void RegisterDataStructureFunctions();
