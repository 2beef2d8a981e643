# Turns the settings YV_SIGNATURE_KEY and YV_RIGHTS_KEY into the header BuiltInKeys.h. A key reaches the
# code through that header only, never through a compiler command line, and no message shows its value.

function(yv_built_in_key setting)
    set(value "${${setting}}")
    if(value STREQUAL "")
        set(${setting}_PRESENT 0 PARENT_SCOPE)
        set(${setting}_BYTES "" PARENT_SCOPE)
        return()
    endif()
    string(LENGTH "${value}" length)
    if(NOT length EQUAL 32 OR NOT value MATCHES "^[0-9A-Fa-f]+$")
        message(FATAL_ERROR "${setting} must be exactly 32 hexadecimal digits (16 bytes), or empty for no key.")
    endif()
    string(REGEX REPLACE "([0-9A-Fa-f][0-9A-Fa-f])" "0x\\1," bytes "${value}")
    set(${setting}_PRESENT 1 PARENT_SCOPE)
    set(${setting}_BYTES "${bytes}" PARENT_SCOPE)
endfunction()

# Writes `output` from `template`; only its owner may read it.
function(yv_write_built_in_keys template output)
    yv_built_in_key(YV_SIGNATURE_KEY)
    yv_built_in_key(YV_RIGHTS_KEY)
    configure_file(${template} ${output} @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
endfunction()
