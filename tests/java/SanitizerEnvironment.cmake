# What a Java VM needs to run code built with a sanitizer: the sanitizer's runtime (and the C++
# runtime, whose exceptions it intercepts) loaded first, and the VM left to handle the signals it
# relies on (SIGSEGV among them). Sets YV_JVM_SANITIZER_PRELOAD (libraries) and
# YV_JVM_SANITIZER_OPTIONS (environment entries).
set(YV_JVM_SANITIZER_PRELOAD "")
set(YV_JVM_SANITIZER_OPTIONS "")
foreach(sanitizer address thread)
    if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[a-z,]*${sanitizer}")
        if(sanitizer STREQUAL "address")
            set(runtime libasan.so)
            set(YV_JVM_SANITIZER_OPTIONS "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0")
        else()
            set(runtime libtsan.so)
            set(YV_JVM_SANITIZER_OPTIONS
                "TSAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:report_signal_unsafe=0:suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan-jvm.supp")
        endif()
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
            OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
            OUTPUT_VARIABLE cxx_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
        set(YV_JVM_SANITIZER_PRELOAD ${runtime_path} ${cxx_runtime})
    endif()
endforeach()
