// A Linux host whose own functions bear GDI's names (own_gdi_names.c): the plug-in's
// calls still reach the stand-in it was built against, and the host's functions are
// never called by it.
#include <windows.h>

#include <gtest/gtest.h>

#include "test_host.h"

extern "C" int ownGdiNameCalls;

namespace {

TEST(HostWithGdiNames, FramesAreTheStandInsAndTheHostsFunctionsUntouched) {
    const testhost::Plugin plugin = testhost::loadPlugin(testhost::pluginBesideExecutable());
    ASSERT_NE(plugin.module, nullptr);
    testhost::Surface host = testhost::createSurface(61, 37);
    testhost::Surface expected = testhost::createSurface(61, 37);
    testhost::Surface work = testhost::createSurface(61, 37);
    ASSERT_NE(host.dc, nullptr);
    ASSERT_NE(expected.dc, nullptr);
    ASSERT_NE(work.dc, nullptr);
    testhost::paintPicture(host);
    testhost::paintPicture(expected);
    testhost::hostWindow = testhost::HostWindow{61, 37, host.dc};
    const std::vector<uint32_t> painted = host.copy();

    ASSERT_EQ(plugin.initialize(), 1);
    ASSERT_EQ(plugin.send("draw/5,1,3,2,50,20"), 1);
    EXPECT_NE(plugin.draw(), 0);

    // The same two copies, made by this host through the stand-in's names.
    SetStretchBltMode(work.dc, COLORONCOLOR);
    StretchBlt(work.dc, 3, 2, 9, 3, expected.dc, 3, 2, 48, 19, SRCCOPY);
    StretchBlt(expected.dc, 3, 2, 48, 19, work.dc, 3, 2, 9, 3, SRCCOPY);
    EXPECT_NE(host.copy(), painted);
    EXPECT_EQ(host.copy(), expected.copy());
    EXPECT_EQ(ownGdiNameCalls, 0);

    testhost::hostWindow.dc = nullptr;
    testhost::destroySurface(host);
    testhost::destroySurface(expected);
    testhost::destroySurface(work);
}

}  // namespace
