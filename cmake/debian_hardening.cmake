# Debian's hardening flags, as dpkg-buildflags gives them with every hardening feature on: stack
# protector, fortified functions, format checks, read-only relocations and immediate binding.
# The optimisation level stays the build's own, and no debug information is made: the packaged
# executable is stripped.
#
# nook_debian_hardening(<target>...) compiles and links the targets with them; on a system
# without dpkg-buildflags it does nothing.
find_program(NOOK_DPKG_BUILDFLAGS dpkg-buildflags)

function(_nook_buildflags name out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${NOOK_DPKG_BUILDFLAGS} --get ${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O[0-9s]?)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

if(NOOK_DPKG_BUILDFLAGS)
  _nook_buildflags(CPPFLAGS _cpp)
  _nook_buildflags(CXXFLAGS _cxx)
  _nook_buildflags(LDFLAGS _ld)
  set(NOOK_HARDENING_COMPILE ${_cpp} ${_cxx})
  set(NOOK_HARDENING_LINK ${_ld})
endif()

function(nook_debian_hardening)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE ${NOOK_HARDENING_COMPILE})
    target_link_options(${target} PRIVATE ${NOOK_HARDENING_LINK})
  endforeach()
endfunction()
