# cmake -DSTAGE=<staging folder> -DMANIFEST=<file list> -P prunestage.cmake
#
# Removes every file and empty folder of the staging folder that the manifest (one path
# relative to the folder per line) does not list, so that the pack built from the folder
# holds exactly the files the data steps declare.
if(NOT STAGE OR NOT MANIFEST)
    message(FATAL_ERROR "prunestage.cmake needs STAGE and MANIFEST")
endif()
file(STRINGS "${MANIFEST}" declared)
file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE "${STAGE}" "${STAGE}/*")
foreach(file ${present})
    list(FIND declared "${file}" index)
    if(index EQUAL -1)
        message(STATUS "Removing stale staged file ${file}")
        file(REMOVE "${STAGE}/${file}")
    endif()
endforeach()
# Folders left empty, deepest first.
file(GLOB_RECURSE folders LIST_DIRECTORIES true RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT folders)
list(REVERSE folders)
foreach(folder ${folders})
    if(IS_DIRECTORY "${STAGE}/${folder}")
        file(GLOB contents "${STAGE}/${folder}/*")
        if(NOT contents)
            file(REMOVE_RECURSE "${STAGE}/${folder}")
        endif()
    endif()
endforeach()
