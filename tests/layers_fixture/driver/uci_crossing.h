// One protocol's file including the other's: the layer check must refuse it.
#include "driver/xboard_loop.h"
