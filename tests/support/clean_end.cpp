// The matcher for a clean fatal end.
#include "tests/support/clean_end.h"

testing::Matcher<const std::string&> endsCleanlyWith(const char* message)
{
    return testing::AllOf(testing::ContainsRegex(message),
                          testing::Not(testing::HasSubstr("Sanitizer")),
                          testing::Not(testing::HasSubstr("runtime error")));
}
