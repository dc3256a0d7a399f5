#include "render/pending_programs.hpp"

#include <algorithm>
#include <utility>

#include "base/error.hpp"

namespace nook::gpu {
namespace {

GLuint compile(GLenum kind, const std::string& source) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

// The reason a shader did not compile, or empty when it did.
std::string compileFailure(const std::string& label, GLenum kind, GLuint shader) {
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return {};
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  return "the " + label + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") + " program did not compile: " +
         log.c_str();
}

// The reason a program did not link, or empty when it did.
std::string linkFailure(const std::string& label, GLuint program) {
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return {};
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  return "the " + label + " program did not link: " + log.c_str();
}

}  // namespace

PendingPrograms::PendingPrograms(const std::vector<ProgramSource>& sources) {
  pending_.reserve(sources.size());
  for (const auto& source : sources)
    pending_.push_back({source.label, compile(GL_VERTEX_SHADER, source.vertex),
                        compile(GL_FRAGMENT_SHADER, source.fragment), 0});
  for (auto& p : pending_) {
    p.program = glCreateProgram();
    glAttachShader(p.program, p.vertex);
    glAttachShader(p.program, p.fragment);
    // The one vertex layout: the same attribute slots in every program.
    glBindAttribLocation(p.program, 0, "position");
    glBindAttribLocation(p.program, 1, "normal");
    glBindAttribLocation(p.program, 2, "uv");
    glBindAttribLocation(p.program, 3, "bary");
    glBindAttribLocation(p.program, 4, "aSeed");
    glBindAttribLocation(p.program, 5, "instanceMatrix");  // a mat4: slots 5 to 8
    glLinkProgram(p.program);
  }
}

PendingPrograms::PendingPrograms(PendingPrograms&& other) noexcept : pending_(std::exchange(other.pending_, {})) {}

PendingPrograms& PendingPrograms::operator=(PendingPrograms&& other) noexcept {
  if (this != &other) {
    release();
    pending_ = std::exchange(other.pending_, {});
  }
  return *this;
}

PendingPrograms::~PendingPrograms() { release(); }

void PendingPrograms::release() {
  for (auto& p : pending_) {
    glDeleteShader(p.vertex);
    glDeleteShader(p.fragment);
    glDeleteProgram(p.program);
  }
  pending_.clear();
}

std::vector<Program> PendingPrograms::finish() {
  // The first status asked for waits for the work issued; the first program, in the order
  // given, that failed names the failure.
  std::string failure;
  for (std::size_t i = 0; i < pending_.size() && failure.empty(); ++i) {
    const Issued& p = pending_[i];
    failure = compileFailure(p.label, GL_VERTEX_SHADER, p.vertex);
    if (failure.empty()) failure = compileFailure(p.label, GL_FRAGMENT_SHADER, p.fragment);
    if (failure.empty()) failure = linkFailure(p.label, p.program);
  }
  if (!failure.empty()) {
    release();
    throw Error(failure);
  }
  std::vector<Program> programs;
  programs.reserve(pending_.size());
  for (auto& p : pending_) {
    glDeleteShader(p.vertex);
    glDeleteShader(p.fragment);
    programs.push_back(Program(std::move(p.label), p.program));
  }
  pending_.clear();
  return programs;
}

std::vector<Program> makePrograms(const std::vector<ProgramSource>& sources) {
  return PendingPrograms(sources).finish();
}

}  // namespace nook::gpu
