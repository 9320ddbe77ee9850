#pragma once

#include <gdk/gdk.h>
#include <gtest/gtest.h>

// Widget and engine tests call this first: they need the display the test runner provides.
#define QUORVEL_REQUIRE_DISPLAY()                                                                 \
  ASSERT_NE(gdk_display_get_default(), nullptr) << "no display: run the tests through scripts/test"
