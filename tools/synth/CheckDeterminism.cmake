# Renders a few clips twice, in opposite orders, into two folders and fails unless every pair of
# files is byte-identical: the clips in content/audio only change when their recipe does.
# Run by ctest: cmake -DSYNTH=... -DWORK=... -DCLIPS="a;b;c" -P CheckDeterminism.cmake
file(REMOVE_RECURSE "${WORK}")
set(reversed ${CLIPS})
list(REVERSE reversed)
foreach(run IN ITEMS first second)
    if(run STREQUAL "first")
        set(order ${CLIPS})
    else()
        set(order ${reversed})
    endif()
    execute_process(COMMAND "${SYNTH}" "${WORK}/${run}" ${order}
                    RESULT_VARIABLE result OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "SYNTH: mp_synth failed (${result}) rendering ${order}")
    endif()
endforeach()
foreach(clip IN LISTS CLIPS)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                            "${WORK}/first/${clip}.wav" "${WORK}/second/${clip}.wav"
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "SYNTH: two renders of ${clip} differ")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "SYNTH: ${CLIPS} rendered byte-identical twice")
