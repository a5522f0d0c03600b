# The JVM-backed tests of the platform bridge: compiles tests/java/**.java with the JDK's javac
# and tells bq_tests where the classes and libjvm are. Include after bq_tests is defined.
include(${CMAKE_CURRENT_LIST_DIR}/JavaBridge.cmake)

target_link_libraries(bq_tests PRIVATE bq_jni ${CMAKE_DL_LIBS})
if(NOT BQ_WITH_JNI OR NOT Java_JAVAC_EXECUTABLE OR NOT JAVA_JVM_LIBRARY)
  return()
endif()

file(GLOB_RECURSE BQ_JAVA_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/java/*.java)
set(BQ_JAVA_CLASSES_DIR ${CMAKE_BINARY_DIR}/tests/java-classes)
set(BQ_JAVA_STAMP ${CMAKE_BINARY_DIR}/tests/java-classes.stamp)
add_custom_command(
  OUTPUT ${BQ_JAVA_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${BQ_JAVA_CLASSES_DIR}
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -d ${BQ_JAVA_CLASSES_DIR}
          ${BQ_JAVA_SOURCES}
  COMMAND ${CMAKE_COMMAND} -E touch ${BQ_JAVA_STAMP}
  DEPENDS ${BQ_JAVA_SOURCES}
  COMMENT "Compiling the Java side of the bridge tests"
  VERBATIM)
add_custom_target(bq_java_classes DEPENDS ${BQ_JAVA_STAMP})
add_dependencies(bq_tests bq_java_classes)

target_compile_definitions(bq_tests PRIVATE
  BQ_JAVA_CLASS_PATH="${BQ_JAVA_CLASSES_DIR}"
  BQ_LIBJVM_PATH="${JAVA_JVM_LIBRARY}")
# The JVM binds native methods by their exported names: keep the game's exports visible.
set_target_properties(bq_tests PROPERTIES ENABLE_EXPORTS ON)
