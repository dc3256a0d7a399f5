#pragma once
// Programs whose compiles and links are issued but not yet asked about. A driver that compiles
// on threads of its own (a page's WebGL with KHR_parallel_shader_compile) works on them while
// the caller builds everything else; `finish` then waits once for them all.
#include <string>
#include <vector>

#include "render/gl.hpp"
#include "render/gpu.hpp"

namespace nook::gpu {

class PendingPrograms {
 public:
  PendingPrograms() = default;
  // Issues every compile, then every link, of `sources`, in the order given.
  explicit PendingPrograms(const std::vector<ProgramSource>& sources);
  PendingPrograms(PendingPrograms&& other) noexcept;
  PendingPrograms& operator=(PendingPrograms&& other) noexcept;
  PendingPrograms(const PendingPrograms&) = delete;
  PendingPrograms& operator=(const PendingPrograms&) = delete;
  // Deletes what was issued and never finished.
  ~PendingPrograms();

  bool issued() const { return !pending_.empty(); }
  // The linked programs, in the order given; fails naming the first that did not compile or
  // link, and then keeps none. Leaves nothing issued.
  std::vector<Program> finish();

 private:
  struct Issued {
    std::string label;
    GLuint vertex = 0, fragment = 0, program = 0;
  };
  void release();
  std::vector<Issued> pending_;
};

}  // namespace nook::gpu
