# The JDK's JNI headers for the engine's real JNI backend and the game's native methods.
#
# With a JDK (jni.h found) the engine and the game are built with BQ_WITH_JNI and the interface
# target `bq_jni` carries the include directories. Nothing here links libjvm: the desktop game
# never needs a JDK to run; only the JVM-backed tests load libjvm, at run time.
include_guard(GLOBAL)

# Use the JDK of the `javac` on the path, so classes compiled by it load in its own VM.
find_package(Java 17 COMPONENTS Development QUIET)
if(Java_JAVAC_EXECUTABLE AND NOT DEFINED JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
  get_filename_component(_bq_javac "${Java_JAVAC_EXECUTABLE}" REALPATH)
  get_filename_component(_bq_jdk_bin "${_bq_javac}" DIRECTORY)
  get_filename_component(JAVA_HOME "${_bq_jdk_bin}" DIRECTORY)
endif()
find_package(JNI QUIET COMPONENTS JVM)

add_library(bq_jni INTERFACE)
if(JNI_FOUND AND JAVA_INCLUDE_PATH AND JAVA_INCLUDE_PATH2)
  set(BQ_WITH_JNI ON)
  target_include_directories(bq_jni SYSTEM INTERFACE "${JAVA_INCLUDE_PATH}" "${JAVA_INCLUDE_PATH2}")
  target_compile_definitions(bq_jni INTERFACE BQ_WITH_JNI=1)
  message(STATUS "JNI bridge: real JNI built against ${JAVA_INCLUDE_PATH}")
else()
  set(BQ_WITH_JNI OFF)
  message(STATUS "JNI bridge: no JDK found; only the host registry is built")
endif()
