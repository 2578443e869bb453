// Kept for the tests that include it by this name: the helpers are in testSupport.h.
#ifndef TESTS_CAPTURE_H
#define TESTS_CAPTURE_H

#include "testSupport.h"

#endif
