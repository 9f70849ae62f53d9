// An include that runs upward: the layer check must refuse it.
#include "search/search.h"
