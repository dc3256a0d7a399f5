#pragma once
// The one error type of the core. Messages are the system's own short lower-case texts; the
// page receives them unchanged as JavaScript errors.
#include <stdexcept>
#include <string>

namespace nook {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace nook
