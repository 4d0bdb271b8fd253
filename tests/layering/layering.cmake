# The libraries form layers. Each folder names the folders directly below it;
# it may include from those and from everything below them, never from a
# folder above or beside it. A folder may only name folders listed before it,
# so the table has no cycle.
set(LAYER_TABLE
  "engine:"
  "profiles:engine"
  "model:profiles"
  "slicer:model"
  "job:slicer"
  "viewer:job"
  "dialogs:job"
  "printers:dialogs"
  "settings_dialogs:dialogs"
  "analysis:viewer dialogs"
  "resources:"
  "mainwindow:analysis printers settings_dialogs resources")
# The pipeline: sliced from a command line without a display.
set(HEADLESS_LIBRARIES engine profiles model slicer job)
set(DISPLAY_LIBRARIES Qt5::Gui Qt5::Widgets Qt5::OpenGL OpenGL::GL OpenGL::GLU deps::qglviewer)
# Includes that may point upwards, as "source>header". None: the display
# instance a model record holds comes in through model/VolumeDisplay.h.
set(LAYER_EXCEPTIONS "")
# Display libraries a pipeline library may still link, as "library:link".
# None: the model records keep their colours as plain values. Libraries above
# one named here are checked for their own links.
set(HEADLESS_ALLOWANCES "")
set(HEADLESS_EXCEPTIONS)
foreach(entry IN LISTS HEADLESS_ALLOWANCES)
  string(REGEX REPLACE ":.*" "" library "${entry}")
  list(APPEND HEADLESS_EXCEPTIONS ${library})
endforeach()

# What each library links, all the way down, as the build declares it. Written
# at configure time; the test compares it with what the sources include.
# Libraries named in ARGN are listed but not walked into.
function(layer_link_closure target out)
  set(stop ${ARGN})
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo item)
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    if(item IN_LIST stop AND NOT item STREQUAL target)
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
    endif()
    get_target_property(type ${item} TYPE)
    set(links)
    if(item STREQUAL target AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${item} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      if(link AND NOT link MATCHES "NOTFOUND$" AND NOT link MATCHES "^\\$<")
        list(APPEND todo ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

set(LAYER_LINKS_FILE ${CMAKE_CURRENT_BINARY_DIR}/layer_links.cmake)
set(layer_links_text "")
foreach(row IN LISTS LAYER_TABLE)
  string(REGEX REPLACE ":.*" "" folder "${row}")
  set(target ${folder})
  if(folder STREQUAL "resources")
    set(target app_resources)
  endif()
  if(TARGET ${target})
    layer_link_closure(${target} closure)
    layer_link_closure(${target} headless ${HEADLESS_EXCEPTIONS})
    string(APPEND layer_links_text "set(LINKS_${folder} \"${closure}\")\nset(OWN_LINKS_${folder} \"${headless}\")\n")
  endif()
endforeach()
file(GENERATE OUTPUT ${LAYER_LINKS_FILE} CONTENT "${layer_links_text}")

# What of the tests' folder each benchmark builds from or includes through:
# its sources and include folders and those of what it links. Called by
# bench/CMakeLists.txt once its programs are declared; the test reports every
# entry.
set(BENCH_REACH_FILE ${CMAKE_CURRENT_BINARY_DIR}/bench_reach.cmake)
file(WRITE ${BENCH_REACH_FILE} "")
set_property(GLOBAL PROPERTY LAYER_BENCH_REACH_FILE ${BENCH_REACH_FILE})
function(layer_bench_reach)
  set(tests_dir ${PROJECT_SOURCE_DIR}/tests)
  set(reach)
  get_property(benches DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(bench IN LISTS benches)
    layer_link_closure(${bench} closure)
    foreach(item IN LISTS closure)
      get_target_property(imported ${item} IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(sources ${item} SOURCES)
      get_target_property(source_dir ${item} SOURCE_DIR)
      get_target_property(folders ${item} INTERFACE_INCLUDE_DIRECTORIES)
      if(item STREQUAL bench)
        get_target_property(own_folders ${item} INCLUDE_DIRECTORIES)
        list(APPEND folders ${own_folders})
      endif()
      foreach(source IN LISTS sources)
        if(source AND NOT source MATCHES "NOTFOUND$|^\\$<")
          get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
          string(FIND "${source}" "${tests_dir}/" at)
          if(at EQUAL 0)
            list(APPEND reach "${bench} builds ${source} (${item})")
          endif()
        endif()
      endforeach()
      foreach(folder IN LISTS folders)
        string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" folder "${folder}")
        string(FIND "${folder}/" "${tests_dir}/" at)
        if(at EQUAL 0)
          list(APPEND reach "${bench} includes through ${folder} (${item})")
        endif()
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES reach)
  get_property(file GLOBAL PROPERTY LAYER_BENCH_REACH_FILE)
  file(WRITE ${file} "set(BENCH_REACH \"${reach}\")\n")
endfunction()

# Lists reach the script with '|' between entries.
foreach(list IN ITEMS LAYER_TABLE HEADLESS_LIBRARIES DISPLAY_LIBRARIES LAYER_EXCEPTIONS HEADLESS_ALLOWANCES)
  string(REPLACE ";" "|" ${list}_ARG "${${list}}")
endforeach()
add_test(NAME layering_test
  COMMAND ${CMAKE_COMMAND}
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DLINKS_FILE=${LAYER_LINKS_FILE}
    -DBENCH_REACH_FILE=${BENCH_REACH_FILE}
    "-DLAYER_TABLE=${LAYER_TABLE_ARG}"
    "-DHEADLESS_LIBRARIES=${HEADLESS_LIBRARIES_ARG}"
    "-DDISPLAY_LIBRARIES=${DISPLAY_LIBRARIES_ARG}"
    "-DLAYER_EXCEPTIONS=${LAYER_EXCEPTIONS_ARG}"
    "-DHEADLESS_ALLOWANCES=${HEADLESS_ALLOWANCES_ARG}"
    -P ${CMAKE_CURRENT_LIST_DIR}/check/CheckLayers.cmake)
set_tests_properties(layering_test PROPERTIES TIMEOUT 60)
