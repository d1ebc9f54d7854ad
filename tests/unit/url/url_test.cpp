/*
 * Checks only that parse_url accepts one plain https address.
 */
#include <gtest/gtest.h>

#include "web/url.h"

namespace brenvo::web {
namespace {

TEST(ParseUrl, Placeholder) { EXPECT_TRUE(parse_url("https://example.com/").ok()); }

}  // namespace
}  // namespace brenvo::web
