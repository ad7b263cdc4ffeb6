// Which builds may play one match: those that compute the same bits. The build id is the commit,
// the compiler and its library, and native or browser.
#include <gtest/gtest.h>

#include <string>

#include "net/build_identity.h"

namespace {

// Feeds pairs of build id strings to net::BuildsAgree and checks the answer in both orders, since
// either machine may host. A row of the table holds a test name, two ids and the expected answer.
// An id reads as commit, compiler with version, library with version, then native or browser. The
// rows fix the rule: between a native and a browser build the commit decides, while two builds of
// one platform must match in compiler and library too.
struct Pair {
  const char* name;
  const char* a;
  const char* b;
  bool agree;
};

class BuildIds : public ::testing::TestWithParam<Pair> {};

TEST_P(BuildIds, AgreeOnlyWhenTheyComputeTheSameMatch) {
  const Pair& c = GetParam();
  EXPECT_EQ(net::BuildsAgree(c.a, c.b), c.agree);
  EXPECT_EQ(net::BuildsAgree(c.b, c.a), c.agree);  // whichever side hosts
}

// The last two rows cover ids that lack a part: two ids with the commit "unknown" do not agree,
// although the word is the same on both sides, and a bare commit does not agree with a full id of
// that commit. The lambda turns the first field into the test's name, so it has to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Joining, BuildIds,
    ::testing::Values(Pair{"TheSameBuild", "41f89ca0 gcc 12.2.0 libstdc++ 20220819 native",
                           "41f89ca0 gcc 12.2.0 libstdc++ 20220819 native", true},
                      Pair{"NativeAndBrowserOfOneCommit",
                           "41f89ca0 gcc 12.2.0 libstdc++ 20220819 native",
                           "41f89ca0 clang 14.0.6 libc++ 13000 browser", true},
                      Pair{"NativeAndBrowserOfTwoCommits",
                           "41f89ca0 gcc 12.2.0 libstdc++ 20220819 native",
                           "a99a79d0 clang 14.0.6 libc++ 13000 browser", false},
                      Pair{"TwoNativeCompilers", "41f89ca0 gcc 12.2.0 libstdc++ 20220819 native",
                           "41f89ca0 clang 14.0.6 libc++ 13000 native", false},
                      Pair{"TwoBrowserCompilers", "41f89ca0 clang 14.0.6 libc++ 13000 browser",
                           "41f89ca0 clang 15.0.0 libc++ 15000 browser", false},
                      Pair{"NoCommitKnown", "unknown gcc 12.2.0 libstdc++ 20220819 native",
                           "unknown clang 14.0.6 libc++ 13000 browser", false},
                      Pair{"AnIdWithoutItsPlatform",
                           "41f89ca0 gcc 12.2.0 libstdc++ 20220819 native", "41f89ca0", false}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
