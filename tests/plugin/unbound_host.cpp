// A host that exports at most one of the two callbacks: Initialize refuses to bind,
// Draw does nothing, and Message and Timer work all the same.
#include <windows.h>

#include <gtest/gtest.h>

#include "test_host.h"

#ifdef EXPORT_WINDOW_SIZE
extern "C" __declspec(dllexport) void PIXELATE_CALL ZelkGetWindowSize(int32_t *width, int32_t *height) {
    *width = 16;
    *height = 8;
}
#endif

namespace {

TEST(UnboundHost, DrawsNothingAndStillTakesCommands) {
    const testhost::Plugin plugin = testhost::loadPlugin(testhost::pluginBesideExecutable());
    ASSERT_NE(plugin.module, nullptr);
    EXPECT_EQ(plugin.draw(), 0) << "before Initialize";
    EXPECT_EQ(plugin.timer(), 0);
    EXPECT_EQ(plugin.initialize(), 0);
    EXPECT_EQ(plugin.draw(), 0);
    EXPECT_EQ(plugin.send("draw/3,1"), 1);
    EXPECT_EQ(plugin.timer(), 1);
    EXPECT_EQ(plugin.draw(), 0);
    EXPECT_EQ(plugin.timer(), 1) << "no frame was drawn, so the animation runs on";
    EXPECT_EQ(plugin.send("hello"), 0);
}

}  // namespace
