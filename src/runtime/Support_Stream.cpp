#include "runtime/Support_Stream.h"
