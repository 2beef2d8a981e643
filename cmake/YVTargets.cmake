# Compiler settings shared by the library and the tests.
function(yv_configure_target target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()

# yv_add_test(NAME SOURCES... [RUN_ALONE FILTER]): one GoogleTest executable of a test folder,
# registered with ctest. The tests that FILTER (a GoogleTest filter) names run while no other test
# runs: an outside player whose own timing decides whether it stalls is not to share the machine.
function(yv_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 yv "" "RUN_ALONE" "")
    add_executable(${name} ${yv_UNPARSED_ARGUMENTS})
    yv_configure_target(${name})
    target_link_libraries(${name} PRIVATE YVCore yv_test_support GTest::gtest GTest::gtest_main)
    include(GoogleTest)
    if(yv_RUN_ALONE)
        gtest_discover_tests(${name} TEST_FILTER "-${yv_RUN_ALONE}" DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
        gtest_discover_tests(${name} TEST_FILTER "${yv_RUN_ALONE}" DISCOVERY_TIMEOUT 60
            PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
    endif()
endfunction()
