// Outside bytes as error messages show them.
#include "kel/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageText, KeepsTextAndUtf8AndEscapesEveryOtherByte)
{
    struct Case {
        std::string bytes;
        const char* shown;
    };
    const Case cases[] = {
        {"plain .\\name.TSB", "plain .\\name.TSB"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x01\t\n\x1F\x7F", "\\x01\\x09\\x0A\\x1F\\x7F"},
        {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"}, // 2, 3 and 4 bytes
        {"\x80", "\\x80"},                            // a continuation byte alone
        {"\xC0\xAF", "\\xC0\\xAF"},                   // overlong '/'
        {"\xE0\x80\x80", "\\xE0\\x80\\x80"},          // overlong NUL
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},          // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // past U+10FFFF
        {"\xF5\x80", "\\xF5\\x80"},
        {"x\xE2\x82", "x\\xE2\\x82"}, // cut short at the end
        {"\xC3(", "\\xC3("},          // a lead byte without its continuation
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeForMessage(c.bytes), c.shown) << c.shown;
    }
}

TEST(MessageText, ExcerptsStopAtTheLimitOnACharacterBoundary)
{
    const std::string sixty(60, 'w');
    EXPECT_EQ(ExcerptForMessage(sixty), sixty);
    EXPECT_EQ(ExcerptForMessage(sixty + "w"), sixty + "... (61 bytes)");
    // A two-byte character across the limit is left out whole.
    EXPECT_EQ(ExcerptForMessage(std::string(59, 'w') + "\xC3\xA9" + "zz"), std::string(59, 'w') + "... (63 bytes)");
    // A hundred megabytes show as sixty bytes and the size.
    const std::string huge(100'000'000, 'q');
    EXPECT_EQ(ExcerptForMessage(huge), std::string(60, 'q') + "... (100000000 bytes)");
    EXPECT_EQ(ExcerptForMessage("bad\x01", 3), "bad... (4 bytes)");
}

} // namespace
