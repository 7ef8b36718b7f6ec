// What a clean fatal end leaves on stderr, for death tests of bad input.
#pragma once
#include <gmock/gmock.h>

#include <string>

// The message (a regular expression), and in a sanitizer build no report of a leak, a bad
// access or undefined behaviour (those keep the exit status as it is).
testing::Matcher<const std::string&> endsCleanlyWith(const char* message);
