// Programs issued ahead of use and finished later: the failure that names the program, and
// that neither a failure nor dropping them unfinished leaves GL objects behind.
#include "render/pending_programs.hpp"

#include <gtest/gtest.h>

#include "base/error.hpp"
#include "render/gpu_test_suite.hpp"

namespace nook::gpu {
namespace {

class PendingProgramsGpu : public GpuTestSuite {};

const char* kVertex = "#version 300 es\nin vec4 position;\nvoid main() { gl_Position = position; }\n";
const char* kFragment =
    "#version 300 es\nprecision highp float;\nuniform float uIndex;\nout vec4 colour;\n"
    "void main() { colour = vec4(uIndex); }\n";

// Whether any of the GL program names up to `upTo` is still a program.
bool anyProgramUpTo(GLuint upTo) {
  for (GLuint id = 1; id <= upTo; ++id)
    if (glIsProgram(id)) return true;
  return false;
}

TEST_F(PendingProgramsGpu, FinishesLaterIntoLinkedProgramsInTheOrderGiven) {
  PendingPrograms pending({{"first", kVertex, kFragment}, {"second", kVertex, kFragment}});
  EXPECT_TRUE(pending.issued());
  std::vector<Program> programs = pending.finish();
  EXPECT_FALSE(pending.issued());
  ASSERT_EQ(programs.size(), 2u);
  EXPECT_EQ(programs[0].label(), "first");
  EXPECT_EQ(programs[1].label(), "second");
  EXPECT_TRUE(programs[1].made());
  EXPECT_GE(programs[1][U::index], 0) << "uniforms resolved at finishing";
}

TEST_F(PendingProgramsGpu, NamesTheFirstFailingProgramAndKeepsNothing) {
  GLuint highest = 0;
  {
    PendingPrograms pending({{"good", kVertex, kFragment},
                             {"broken", kVertex, "#version 300 es\nvoid main() { nonsense; }\n"},
                             {"also broken", "#version 300 es\nvoid main() { x; }\n", kFragment}});
    highest = glCreateProgram();  // every name issued lies below it
    glDeleteProgram(highest);
    try {
      pending.finish();
      FAIL() << "a broken program finished";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("the broken fragment program did not compile"), std::string::npos)
          << e.what();
    }
    EXPECT_FALSE(pending.issued());
  }
  EXPECT_FALSE(anyProgramUpTo(highest));

  {
    PendingPrograms dropped({{"dropped", kVertex, kFragment}});
    highest = glCreateProgram();
    glDeleteProgram(highest);
  }
  EXPECT_FALSE(anyProgramUpTo(highest)) << "dropped unfinished, its program is deleted";
}

}  // namespace
}  // namespace nook::gpu
