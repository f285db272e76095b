# Dear ImGui for the launcher and settings dialogs. Debian's libimgui holds the core and the SDL2
# platform backend; the SDL_Renderer backend ships only as source among the package's examples,
# so it is compiled from there.
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
find_file(IMGUI_SDLRENDERER_SOURCE imgui_impl_sdlrenderer.cpp
          PATHS /usr/share/doc/libimgui-dev/examples/backends
          NO_DEFAULT_PATH NO_CACHE REQUIRED)
find_path(IMGUI_BACKENDS_INCLUDE imgui_impl_sdlrenderer.h PATHS ${IMGUI_INCLUDE_DIRS}
          PATH_SUFFIXES backends NO_CACHE REQUIRED)

target_sources(kestovar_core PRIVATE ${IMGUI_SDLRENDERER_SOURCE})
# Not our code: its warnings are not ours to turn into errors.
set_source_files_properties(${IMGUI_SDLRENDERER_SOURCE} PROPERTIES COMPILE_OPTIONS "-w")
target_include_directories(kestovar_core PUBLIC ${IMGUI_BACKENDS_INCLUDE})
target_link_libraries(kestovar_core PUBLIC PkgConfig::IMGUI)
