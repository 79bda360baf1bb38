# Debian's hardening flags (dpkg-buildflags with every hardening feature on), as a Debian
# build of the package would use them. The build type keeps the choice of optimisation and
# debug information, and the build keeps its own source paths in messages and debug data.
# Sanitizer builds go without them: _FORTIFY_SOURCE hides calls from the sanitizers.
option(VANTREL_DEBIAN_FLAGS "Build with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(VANTREL_DPKG_BUILDFLAGS dpkg-buildflags)
if(VANTREL_DEBIAN_FLAGS AND VANTREL_DPKG_BUILDFLAGS AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${VANTREL_DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^-(g|O.?|ffile-prefix-map=.*)$")
        set(deb_${kind} ${flags})
    endforeach()
    add_compile_options(${deb_CXXFLAGS})
    # _FORTIFY_SOURCE works only on optimised code, and glibc warns without optimisation.
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${deb_CPPFLAGS}>")
    add_link_options(${deb_LDFLAGS})
    string(JOIN " " shown ${deb_CPPFLAGS} ${deb_CXXFLAGS} ${deb_LDFLAGS})
    message(STATUS "Debian build flags: ${shown}")
endif()
