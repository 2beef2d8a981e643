# Compiler settings shared by the library and the tests.
function(yv_configure_target target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()

# yv_add_test(NAME SOURCES...): one GoogleTest executable of a test folder, registered with ctest.
function(yv_add_test name)
    add_executable(${name} ${ARGN})
    yv_configure_target(${name})
    target_link_libraries(${name} PRIVATE YVCore yv_test_support GTest::gtest GTest::gtest_main)
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
