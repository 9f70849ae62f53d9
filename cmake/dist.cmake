# Packs one release archive: a folder named NAME holding the program, the
# user's README (doc/README.txt: what to do with the program, not how to
# build it), the manual and the licence, packed into OUTPUT_DIR as NAME.zip for
# Windows (with text files in Windows' CR LF line ends, and the manual page
# as text, since Windows has no man) or NAME.tar.gz elsewhere.
#   cmake -DPROGRAM=... -DSOURCE_DIR=... -DNAME=... -DWINDOWS=ON|OFF -DOUTPUT_DIR=... [-DSTRIP=...] -P cmake/dist.cmake
foreach(variable PROGRAM SOURCE_DIR NAME WINDOWS OUTPUT_DIR)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "dist.cmake: ${variable} is not set")
    endif()
endforeach()

set(folder ${OUTPUT_DIR}/${NAME})
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})
file(COPY ${PROGRAM} DESTINATION ${folder})
get_filename_component(program ${PROGRAM} NAME)
# The symbols are for debugging the build, not for playing: stripped, the
# Windows program with its C++ runtime is less than half the size.
if(STRIP)
    execute_process(COMMAND ${STRIP} ${folder}/${program} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dist.cmake: ${STRIP} failed on ${program}")
    endif()
endif()

# add_text(FILE TEXT): a text file of the archive, in the platform's line ends.
function(add_text file text)
    if(WINDOWS)
        string(REPLACE "\n" "\r\n" text "${text}")
    endif()
    file(WRITE ${folder}/${file} "${text}")
endfunction()

# The README names the program and the manual as this archive holds them.
if(WINDOWS)
    set(manual_file MANUAL.txt)
    set(manual_note "the manual, as text")
else()
    set(manual_file kestrova.6)
    set(manual_note "the manual page: man -l kestrova.6")
endif()
# The first column of the folder's list is twelve characters wide.
foreach(name program manual_file)
    string(LENGTH "${${name}}" length)
    math(EXPR pad "12 - ${length}")
    string(REPEAT " " ${pad} ${name}_pad)
endforeach()
file(READ ${SOURCE_DIR}/doc/README.txt readme)
string(CONFIGURE "${readme}" readme @ONLY)
add_text(README.txt "${readme}")
file(READ ${SOURCE_DIR}/LICENSE licence)
add_text(LICENSE "${licence}")

if(WINDOWS)
    find_program(GROFF groff)
    if(NOT GROFF)
        message(FATAL_ERROR "dist.cmake: the manual's text needs groff (Debian package groff-base)")
    endif()
    # Plain ASCII, without the backspace overstrikes a terminal reads as bold.
    execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${SOURCE_DIR}/doc/kestrova.6
                    OUTPUT_VARIABLE manual RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dist.cmake: groff could not set the manual page")
    endif()
    add_text(MANUAL.txt "${manual}")
    # A zip archive compresses each file itself.
    set(archive ${NAME}.zip)
    set(mode cf)
    set(format --format=zip)
else()
    file(COPY ${SOURCE_DIR}/doc/kestrova.6 DESTINATION ${folder})
    set(archive ${NAME}.tar.gz)
    set(mode cfz)
    set(format --format=gnutar)
endif()

file(REMOVE ${OUTPUT_DIR}/${archive})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar ${mode} ${archive} ${format} -- ${NAME}
                WORKING_DIRECTORY ${OUTPUT_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "dist.cmake: packing ${archive} failed")
endif()
message(STATUS "Packed ${OUTPUT_DIR}/${archive}")
