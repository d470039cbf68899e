# Each layer of src/ is a static library. A layer sees its own headers and those of the layers
# below it and nothing else: its include folder holds links to its own headers only, so an
# include against the order does not compile. Qt modules follow the same rule (the core has
# Qt Core alone).
set(ZNK_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)

# znk_layer(<target> FILES <paths under src/> BELOW <lower layers> QT <Qt modules>)
function(znk_layer target)
  cmake_parse_arguments(L "" "" "FILES;BELOW;QT" ${ARGN})
  set(root ${ZNK_LAYERS_DIR}/${target})
  file(REMOVE_RECURSE ${root})
  set(sources)
  foreach(rel IN LISTS L_FILES)
    set(path ${CMAKE_SOURCE_DIR}/src/${rel})
    if(rel MATCHES "\\.h$")
      get_filename_component(dir ${rel} DIRECTORY)
      file(MAKE_DIRECTORY ${root}/${dir})
      file(CREATE_LINK ${path} ${root}/${rel} SYMBOLIC)
    endif()
    list(APPEND sources ${path})
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${root})
  set(qt)
  foreach(module IN LISTS L_QT)
    list(APPEND qt Qt6::${module})
  endforeach()
  target_link_libraries(${target} PUBLIC ${L_BELOW} ${qt})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_definitions(${target} PRIVATE
    "ZNK_LOBBY_HOST=\"${ZNK_LOBBY_HOST}\""
    "ZNK_ABOUT_URL=\"${ZNK_ABOUT_URL}\""
    "ZNK_LOBBY_HELP_URL=\"${ZNK_LOBBY_HELP_URL}\""
    "ZNK_MEDIA_FROM_BIN=\"${ZNK_MEDIA_FROM_BIN}\"")
endfunction()

# The files of a folder (relative to src/), less the ones given (also relative to src/).
function(znk_folder_files out folder)
  file(GLOB found CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
       ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
  if(ARGN)
    list(REMOVE_ITEM found ${ARGN})
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
