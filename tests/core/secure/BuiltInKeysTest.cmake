# Checks the build settings of the keys: a malformed key stops with a message that names the setting
# but not the value, and a good key reaches the generated header as its 16 bytes.
#   cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P BuiltInKeysTest.cmake

set(self ${CMAKE_CURRENT_LIST_FILE})
set(header ${WORK_DIR}/BuiltInKeys.h)

if(DEFINED CHILD)
    include(${SOURCE_DIR}/src/core/secure/BuiltInKeys.cmake)
    yv_write_built_in_keys(${SOURCE_DIR}/src/core/secure/BuiltInKeys.h.in ${header})
    return()
endif()

function(configure_keys signature rights)
    file(REMOVE ${header})
    execute_process(
        COMMAND ${CMAKE_COMMAND} -DCHILD=1 -DSOURCE_DIR=${SOURCE_DIR} -DWORK_DIR=${WORK_DIR}
                "-DYV_SIGNATURE_KEY=${signature}" "-DYV_RIGHTS_KEY=${rights}" -P ${self}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(result ${result} PARENT_SCOPE)
    set(output "${output}" PARENT_SCOPE)
endfunction()

function(expect_refused setting value)
    string(FIND "${output}" "${setting}" named)
    string(FIND "${output}" "${value}" shown)
    if(result EQUAL 0 OR named EQUAL -1 OR NOT shown EQUAL -1 OR EXISTS ${header})
        message(FATAL_ERROR "a malformed ${setting} was not refused as it should be (result ${result})")
    endif()
endfunction()

foreach(bad "00112233" "zz112233445566778899aabbccddeeff" "00112233445566778899aabbccddeeff00"
            " 0112233445566778899aabbccddeeff" "0x112233445566778899aabbccddeeff")
    configure_keys("${bad}" "")
    expect_refused(YV_SIGNATURE_KEY "${bad}")
    configure_keys("" "${bad}")
    expect_refused(YV_RIGHTS_KEY "${bad}")
endforeach()

configure_keys("00112233445566778899AABBCCDDEEff" "")
file(READ ${header} text)
string(FIND "${text}" "{0x00,0x11,0x22,0x33,0x44,0x55,0x66,0x77,0x88,0x99,0xAA,0xBB,0xCC,0xDD,0xEE,0xff,}" bytes)
string(FIND "${text}" "YV_BUILT_IN_SIGNATURE_KEY_PRESENT 1" signaturePresent)
string(FIND "${text}" "YV_BUILT_IN_RIGHTS_KEY_PRESENT 0" rightsAbsent)
if(NOT result EQUAL 0 OR bytes EQUAL -1 OR signaturePresent EQUAL -1 OR rightsAbsent EQUAL -1)
    message(FATAL_ERROR "a good key did not reach the header as its bytes:\n${output}")
endif()
