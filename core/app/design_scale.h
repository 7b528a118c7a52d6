#pragma once

// Moved to support/; kept until every includer has followed.
#include "support/design_scale.h"
