# Every outside library the build uses is found here; the packages behind them are in deps/debian-packages.txt.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(SQLiteCpp REQUIRED)

find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(yv_asio INTERFACE)
target_include_directories(yv_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(yv_asio INTERFACE ASIO_STANDALONE)

find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
find_library(TINYXML_LIBRARY tinyxml REQUIRED)
add_library(yv_tinyxml INTERFACE)
target_include_directories(yv_tinyxml SYSTEM INTERFACE ${TINYXML_INCLUDE_DIR})
target_compile_definitions(yv_tinyxml INTERFACE TIXML_USE_STL)
target_link_libraries(yv_tinyxml INTERFACE ${TINYXML_LIBRARY})

# A desktop build needs the JNI headers of a JDK; the tests also need its VM, to run the natives in.
# On Android the NDK's system headers hold jni.h.
if(NOT ANDROID)
    # The JDK that javac belongs to, unless JAVA_HOME names one; without javac, wherever FindJNI looks.
    if(NOT DEFINED JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
        find_program(YV_JAVAC javac)
        if(YV_JAVAC)
            file(REAL_PATH "${YV_JAVAC}" YV_JAVAC_REAL)
            get_filename_component(JAVA_HOME "${YV_JAVAC_REAL}/../.." ABSOLUTE)
        endif()
    endif()
    if(YV_BUILD_TESTS)
        find_package(JNI REQUIRED COMPONENTS JVM)
    else()
        find_package(JNI QUIET COMPONENTS JVM)
    endif()
    if(NOT JAVA_INCLUDE_PATH OR NOT JAVA_INCLUDE_PATH2)
        message(FATAL_ERROR "The JNI headers (jni.h, jni_md.h) were not found: install a JDK "
            "(on Debian default-jdk-headless) or set JAVA_HOME to one.")
    endif()
    set(YV_JNI_INCLUDE_DIRS ${JAVA_INCLUDE_PATH} ${JAVA_INCLUDE_PATH2})
endif()

if(YV_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
