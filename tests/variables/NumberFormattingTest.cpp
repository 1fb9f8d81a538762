// Tests arrive with the change that builds this unit.
#include <gtest/gtest.h>
