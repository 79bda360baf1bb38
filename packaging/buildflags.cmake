# Debian's hardening flags (dpkg-buildflags with every hardening feature on), as a Debian
# build of the package would use them. The build type keeps the choice of optimisation and
# debug information. Sanitizer builds go without them: _FORTIFY_SOURCE hides calls from the
# sanitizers.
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

# The source and build folders are named "." in debug data and __FILE__, so that a build in
# another folder makes the same programs: the build ID the package keeps is a hash of the
# whole linked file, debug data included. dpkg's own map, dropped above, names only the
# folder cmake was started in. The build folder comes last, as the later map wins where both
# match. gdb started in the source folder still finds the sources.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
endif()
