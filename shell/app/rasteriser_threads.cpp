/*
 * Reads and writes the environment only through the caller's two functions, so it can run on a
 * fake one.
 */
#include "app/rasteriser_threads.hpp"

#include <string>

namespace nook::shell {

void limitRasteriserThreads(const Getenv& getenv, const Setenv& setenv, unsigned cores) {
  if (getenv("LP_NUM_THREADS") || cores <= kRasteriserThreads) return;
  setenv("LP_NUM_THREADS", std::to_string(kRasteriserThreads).c_str());
}

}  // namespace nook::shell
