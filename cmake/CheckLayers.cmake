cmake_minimum_required(VERSION 3.25)

# Fails when a source file includes a header of a folder that its own folder may not use, or
# when WebKit is included outside the engine. Run as: cmake -DROOT=<source dir> -P CheckLayers.cmake
#
# Each rule names what a folder may include of ours: whole folders, or single headers where a
# folder may see only an interface of another one.
set(ALLOWED_platform  platform)
set(ALLOWED_browser   browser platform)
set(ALLOWED_controls  controls platform)
set(ALLOWED_favorites favorites platform)
set(ALLOWED_analysis  analysis platform browser/DocumentModel.h)
set(ALLOWED_engine    engine platform browser/WebBrowserEngine.h browser/HostUI.h)
set(ALLOWED_app       app analysis favorites browser controls platform engine/EngineFactory.h)
set(ALLOWED_tools     tools analysis engine platform favorites/InternetShortcut.h)
set(LAYERS platform browser controls favorites analysis engine app tools)

# The engine, its tests and the bare-engine baseline of the window benchmark see WebKit.
set(WEBKIT_ALLOWED "^(engine/|tests/engine/|bench/WindowBench\\.cpp$)")
set(WEBKIT_HEADER "^(webkit2?|JavaScriptCore|jsc|wpe)/")

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: set ROOT to the source folder")
endif()

set(FAULTS "")
foreach(DIR IN LISTS LAYERS ITEMS tests bench fuzz)
  file(GLOB_RECURSE FILES RELATIVE ${ROOT} ${ROOT}/${DIR}/*.h ${ROOT}/${DIR}/*.cpp)
  foreach(FILE IN LISTS FILES)
    file(STRINGS ${ROOT}/${FILE} LINES REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(LINE IN LISTS LINES)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" HEADER "${LINE}")
      if(HEADER MATCHES "${WEBKIT_HEADER}" AND NOT FILE MATCHES "${WEBKIT_ALLOWED}")
        string(APPEND FAULTS "${FILE}: includes WebKit (<${HEADER}>) outside the engine\n")
      endif()
      if(NOT DIR IN_LIST LAYERS OR NOT HEADER MATCHES "^([a-z]+)/")
        continue()
      endif()
      string(REGEX MATCH "^[a-z]+" TARGET_DIR "${HEADER}")
      if(NOT TARGET_DIR IN_LIST LAYERS AND NOT TARGET_DIR STREQUAL "tests")
        continue()
      endif()
      if(NOT TARGET_DIR IN_LIST ALLOWED_${DIR} AND NOT HEADER IN_LIST ALLOWED_${DIR})
        string(APPEND FAULTS "${FILE}: ${DIR}/ may not include \"${HEADER}\"\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(FAULTS)
  message(FATAL_ERROR "Includes that break the layering:\n${FAULTS}")
endif()
