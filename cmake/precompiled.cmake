# Most units include the JSON library and the same standard headers, whose parsing takes longer
# than compiling the unit itself; they are parsed once into a precompiled header.
set(NOOK_PRECOMPILED
  <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <optional> <span> <string>
  <string_view> <unordered_map> <variant> <vector> <nlohmann/json.hpp>)

# nook_precompile(<target> [TESTS]): TESTS adds GoogleTest's header for the unit-test targets.
# The first library (and the first test target) makes the header; the others, compiled with the
# same options, use that one. A target whose options differ gets its own, since the compiler
# would silently set aside a header made with other options and parse everything again.
function(nook_precompile target)
  cmake_parse_arguments(PCH "TESTS;OWN" "" "" ${ARGN})
  set(headers ${NOOK_PRECOMPILED})
  set(kind libraries)
  if(PCH_TESTS)
    list(APPEND headers <gtest/gtest.h>)
    set(kind tests)
  endif()
  get_property(maker GLOBAL PROPERTY NOOK_PRECOMPILED_${kind})
  if(maker AND NOT PCH_OWN)
    target_precompile_headers(${target} REUSE_FROM ${maker})
  else()
    target_precompile_headers(${target} PRIVATE ${headers})
    if(NOT maker)
      set_property(GLOBAL PROPERTY NOOK_PRECOMPILED_${kind} ${target})
    endif()
  endif()
endfunction()
