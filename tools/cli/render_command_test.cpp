// render: the same request draws the same picture, every time, in one process as in two.
#include <gtest/gtest.h>

#include "cli/test_temp_dir.hpp"

#include "cli/bundle_dir.hpp"
#include "cli/bundle_writer.hpp"
#include "cli/render_support.hpp"
#include "render/headless_gl.hpp"

namespace nook::cli {
namespace {

using test::TempDir;

// A contact sheet of the cat in its basket over 12.6 s, without --cat: its ear twitches and tail
// flicks come from the idle timers the view drew when it made the cat. Drawn from the platform's
// generator, they would fall at other moments in a second run, and the sheets would differ.
TEST(Render, TheSameRequestDrawsTheSamePictureTwice) {
  TempDir dir;
  writeBundle(test::fixtureContent(dir.path / "content"), dir.path / "bundle");
  const LoadedBundle bundle = loadBundleDir(dir.path / "bundle");
  const RenderRequest request =
      parseRenderArgs({"--bundle", (dir.path / "bundle").string(), "--room", "nook", "--at", "2024-09-01T11:00:00Z",
                       "--eye", "-40,52", "--height", "30", "--pitch", "-35", "--frames", "64", "--every", "0.2",
                       "--out", (dir.path / "sheet.png").string()});
  HeadlessGl gl;
  const Image first = renderFrame(bundle, request);
  const Image second = renderFrame(bundle, request);
  ASSERT_EQ(first.width, second.width);
  ASSERT_EQ(first.height, second.height);
  EXPECT_TRUE(first.rgba == second.rgba) << "the second sheet differs from the first";
}

}  // namespace
}  // namespace nook::cli
