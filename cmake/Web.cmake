# The web page (scripts/web.sh): emcc through emcmake builds the demo's layers on the
# browser's platform layer (platform/web/) and WebGL 2 (the ES dialect), the demo itself as
# the page's program, and packs the generated content as its preloaded file system.

set(PPL_WEB_DEPS "" CACHE PATH "Prefix of the C libraries built with emcc (scripts/web-deps.sh)")
set(PPL_WEB_CONTENT "" CACHE PATH "Generated content of a desktop build (its out/: run/ and Textures/)")
foreach(required PPL_WEB_DEPS PPL_WEB_CONTENT)
  if(NOT IS_DIRECTORY "${${required}}")
    message(FATAL_ERROR "${required} must name a folder (scripts/web.sh sets it): '${${required}}'")
  endif()
endforeach()

# Every exception the desktop build relies on is a real one here too, and a failed allocation
# is a result (the heap grows as the browser allows) rather than an abort.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# The libraries from Debian's sources (never emscripten's ports, which download).
function(ppl_web_library target file)
  if(NOT EXISTS "${PPL_WEB_DEPS}/lib/${file}")
    message(FATAL_ERROR "${PPL_WEB_DEPS}/lib/${file} is missing: run scripts/web-deps.sh")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${PPL_WEB_DEPS}/lib/${file}"
    INTERFACE_INCLUDE_DIRECTORIES "${PPL_WEB_DEPS}/include" INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
ppl_web_library(ZLIB::ZLIB libz.a)
ppl_web_library(PNG::PNG libpng16.a ZLIB::ZLIB)
ppl_web_library(JPEG::JPEG libjpeg.a)
ppl_web_library(PkgConfig::OPENMPT libopenmpt.a)
find_package(Threads REQUIRED)
# WebGL comes with emcc's own GL library; the GL layer looks its entry points up at run time.
add_library(OpenGL::GL INTERFACE IMPORTED GLOBAL)
add_library(PkgConfig::GLU INTERFACE IMPORTED GLOBAL)

if(PPL_BUILD_TESTS)
  enable_testing()
endif()
add_subdirectory(base)
add_subdirectory(platform)
add_subdirectory(image)
add_subdirectory(gfx/gl)
add_subdirectory(gfx)
add_subdirectory(world)
add_subdirectory(render)
add_subdirectory(app)
add_subdirectory(web)
