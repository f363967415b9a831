// Comparing a terminal's attributes, for tests that must leave a terminal as they found it.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <cstring>

inline void expect_same_attributes(const termios& actual, const termios& expected) {
    EXPECT_EQ(actual.c_iflag, expected.c_iflag);
    EXPECT_EQ(actual.c_oflag, expected.c_oflag);
    EXPECT_EQ(actual.c_cflag, expected.c_cflag);
    EXPECT_EQ(actual.c_lflag, expected.c_lflag);
    EXPECT_EQ(std::memcmp(actual.c_cc, expected.c_cc, sizeof actual.c_cc), 0);
}
