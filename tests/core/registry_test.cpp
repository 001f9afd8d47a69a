/*
 * Reads and writes AppState variables by name, as text, through the state registry. Values come
 * back in JSON form, so strings carry quotes, and an index of -1 means that none is given.
 */
#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

using RegistryTest = test::AppTest;

TEST_F(RegistryTest, ReadsAndWritesVariablesByName) {
  EXPECT_EQ(*read_state(app(), "mkam"), "\"none\"");
  EXPECT_EQ(*read_state(app(), "roomcomefrom"), "-1");
  EXPECT_EQ(write_state(app(), "S_vol", -1, "0.5"), "");
  EXPECT_EQ(app().S_vol, 0.5);
  EXPECT_EQ(write_state(app(), "KeySub", 3, "2"), "");
  EXPECT_EQ(*read_state(app(), "KeySub", 3), "2");
  // The number inside the name selects an array element: Tonekey25sub is Tonekeysub[25].
  EXPECT_EQ(write_state(app(), "Tonekey25sub", -1, "1"), "");
  EXPECT_EQ(app().Tonekeysub[25], 1);
  EXPECT_EQ(write_state(app(), "InstroName", 0, "Violin0"), "");
  EXPECT_EQ(*read_state(app(), "InstroName", 0), "\"Violin0\"");
  EXPECT_EQ(read_state(app(), "PlayArray", 0).value().substr(0, 3), "[0,");
  EXPECT_NE(write_state(app(), "nope", -1, "1"), "");
  EXPECT_NE(write_state(app(), "S_vol", -1, "abc"), "");
  // The last key is 24, so 25 is the first index refused.
  EXPECT_NE(write_state(app(), "KeySub", 25, "1"), "");
  EXPECT_FALSE(read_state(app(), "KeySub", 40));
  EXPECT_FALSE(read_state(app(), "unknown"));
}

}  // namespace
}  // namespace mk
