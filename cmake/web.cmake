# How the browser's programs are linked (included by CMakeLists.txt for an emscripten build).
#   - ASYNCIFY: the production keeps its own loop and start-up order; the swap, sleep, the
#     setup form and the boxes give control back to the browser and resume where they were,
#     so every loading frame is shown as it is drawn.
#   - The data is written into the program's file system by the page before main runs
#     (web/page.js fetches it), so the file system is built in whole.
#   - The page starts main itself once the data is in (web/page.js), so that it learns main's
#     return value even after main has slept: the run's own end goes through the page as an
#     exit() does (onExit), and the page says so.
#   - Nothing is left unresolved: the GL layer's table of entry points holds the layer's own
#     functions from the start (platform/gl_es_state.cpp), so a name no library defines fails
#     the link instead of stopping the program when it is called.
set(GROBULANT_WEB_LINK_OPTIONS
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144
  -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=134217728
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sEXIT_RUNTIME -sFORCE_FILESYSTEM -sENVIRONMENT=web
  -sINVOKE_RUN=0 "-sEXPORTED_FUNCTIONS=['_main','_malloc']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','addRunDependency','removeRunDependency','ccall','stringToUTF8','lengthBytesUTF8']")
target_link_options(grobulant_core INTERFACE ${GROBULANT_WEB_LINK_OPTIONS})
