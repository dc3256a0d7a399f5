# Most units include the JSON library and the same standard headers, whose parsing takes longer
# than compiling the unit itself; each target parses them once into a precompiled header.
set(NOOK_PRECOMPILED
  <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <optional> <span> <string>
  <string_view> <unordered_map> <variant> <vector> <nlohmann/json.hpp>)

# nook_precompile(<target> [TESTS]): TESTS adds GoogleTest's header for the unit-test targets.
function(nook_precompile target)
  cmake_parse_arguments(PCH "TESTS" "" "" ${ARGN})
  set(headers ${NOOK_PRECOMPILED})
  if(PCH_TESTS)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
