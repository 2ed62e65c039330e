# Runs the Linux and the Windows build of one program the same way, each in a
# fresh folder of its own (FOLDER/linux, FOLDER/windows), and fails unless both
# succeed (EXIT, 0 by default) and leave the same FILES byte for byte. With
# PICTURES (a command taking the two files), .png files that differ are handed
# to it instead, which passes only differences whose cause it names.
#   -DLINUX_RUN=<command;args> -DWINDOWS_RUN=<command;args> -DFOLDER=<dir> -DFILES=<names>
#   [-DEXIT=<code>] [-DPICTURES=<command;args>] [-DTWICE=ON: each run twice in
#   its folder, the second replacing the first's files]
if(NOT DEFINED EXIT)
    set(EXIT 0)
endif()
foreach(name linux windows)
    string(TOUPPER ${name}_RUN side)
    set(folder ${FOLDER}/${name})
    file(REMOVE_RECURSE ${folder})
    file(MAKE_DIRECTORY ${folder})
    set(runs 1)
    if(TWICE)
        set(runs 1 2)
    endif()
    foreach(run IN LISTS runs)
        execute_process(COMMAND ${${side}} WORKING_DIRECTORY ${folder} RESULT_VARIABLE status
                        OUTPUT_VARIABLE output ERROR_VARIABLE errors)
        if(NOT status EQUAL EXIT)
            message(FATAL_ERROR "${${side}} ended with ${status}, not ${EXIT}:\n${output}${errors}")
        endif()
    endforeach()
endforeach()
foreach(file IN LISTS FILES)
    foreach(name linux windows)
        if(NOT EXISTS ${FOLDER}/${name}/${file})
            message(FATAL_ERROR "the ${name} run wrote no ${file}")
        endif()
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FOLDER}/linux/${file} ${FOLDER}/windows/${file}
                    RESULT_VARIABLE differ)
    if(differ AND PICTURES AND file MATCHES "\\.png$")
        execute_process(COMMAND ${PICTURES} ${FOLDER}/linux/${file} ${FOLDER}/windows/${file}
                        RESULT_VARIABLE unexplained)
        if(unexplained)
            message(FATAL_ERROR "${file}: the Windows picture differs from the Linux one beyond the named causes")
        endif()
    elseif(differ)
        message(FATAL_ERROR "${file}: the Windows build wrote other bytes than the Linux build")
    else()
        message(STATUS "${file}: the same bytes")
    endif()
endforeach()
