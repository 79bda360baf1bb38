# Run by cpack on the package it made. CPack gives the three members of the .deb's ar archive
# the modes of the files it wrote them from, so its umask's: each member is given 0644, as
# dpkg-deb gives it, so that a build under umask 002 makes the same package. Each member's
# header is 60 bytes: its name (16), time (12), owner (6), group (6), mode (8), size (10).
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    file(SIZE "${deb}" end)
    set(at 8) # after "!<arch>\n"
    while(at LESS end)
        file(READ "${deb}" header OFFSET ${at} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 size)
        string(STRIP "${size}" size)
        if(NOT size MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${deb}: no ar member header at byte ${at}")
        endif()
        math(EXPR mode_at "${at} + 40")
        execute_process(
            COMMAND printf "%-8s" 100644
            COMMAND dd "of=${deb}" bs=1 seek=${mode_at} conv=notrunc status=none
            COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR at "${at} + 60 + ${size} + ${size} % 2")
    endwhile()
endforeach()
