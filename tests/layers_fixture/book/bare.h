// An include without its folder: the layer check must refuse it.
#include "book.h"
